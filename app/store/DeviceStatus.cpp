#include "app/store/DeviceStatus.h"

#include <iterator>

namespace orvo {
namespace {

struct StatusMessage {
  DeviceStatus status;
  const char* text;
};

constexpr StatusMessage kMessages[] = {
    {QX_STATUS_SUCCESS, "Success"},
    {QX_STATUS_CONNECTION_FAILED, "Connected fail"},
    {QX_STATUS_FINGER_FULL, "Finger is full"},
    {QX_STATUS_NO_USER, "No user"},
    {QX_STATUS_FINGER_OCCUPIED, "Finger occupied"},
    {QX_STATUS_USER_OCCUPIED, "User occupied"},
    {QX_STATUS_TIMEOUT, "Timeout"},
    {QX_STATUS_INVALID_PERIOD, "Period time invalidset"},
    {QX_STATUS_ID_NOT_USED, "Id is not be used"},
    {QX_STATUS_NO_RECORD, "no record"},
};

}  // namespace

QString StatusText(DeviceStatus status) {
  for (const StatusMessage& m : kMessages)
    if (m.status == status) return QString::fromLatin1(m.text);
  return QStringLiteral("Fail");
}

}  // namespace orvo
