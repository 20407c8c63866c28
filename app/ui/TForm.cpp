/*
 * Keeps a count of busy windows, changed by CountBusyForm deltas.
 */
#include "app/ui/TForm.h"

namespace orvo {
namespace {
int busyForms = 0;
}  // namespace

bool AnyFormBusy() { return busyForms > 0; }

void detail::CountBusyForm(int delta) { busyForms += delta; }

}  // namespace orvo
