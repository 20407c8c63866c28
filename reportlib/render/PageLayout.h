#pragma once
// The Qt page layout of a template's page set-up: the sheet's size and
// orientation with no margins, since the template places everything itself.

#include <QPageLayout>

namespace orvo::report {

struct PageSetup;

QPageLayout PageLayoutOf(const PageSetup& page);

}  // namespace orvo::report
