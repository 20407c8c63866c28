/*
 * Maps a lock status byte to its untranslated message by a linear search of a fixed table. Codes
 * absent from the table, kStatusFail among them, fall through to "Fail".
 */
#include "app/store/DeviceStatus.h"

#include <iterator>

namespace orvo {
namespace {

struct StatusMessage {
  DeviceStatus status;
  const char* text;
};

constexpr StatusMessage kMessages[] = {
    {kStatusSuccess, "Success"},
    {kStatusConnectionFailed, "Connected fail"},
    {kStatusFingerFull, "Finger is full"},
    {kStatusNoUser, "No user"},
    {kStatusFingerOccupied, "Finger occupied"},
    {kStatusUserOccupied, "User occupied"},
    {kStatusTimeout, "Timeout"},
    {kStatusInvalidPeriod, "Period time invalidset"},
    {kStatusIdNotUsed, "Id is not be used"},
    {kStatusNoRecord, "no record"},
};

}  // namespace

QString StatusText(DeviceStatus status) {
  for (const StatusMessage& m : kMessages)
    if (m.status == status) return QString::fromLatin1(m.text);
  return QStringLiteral("Fail");
}

}  // namespace orvo
