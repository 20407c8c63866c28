#pragma once
// The library's own modal error window: what failed, in the build's
// language, and the detail the failing part gave.

#include <QString>

class QWidget;

namespace orvo::report {

struct EngineTexts;

void ShowError(QWidget* parent, const EngineTexts& texts, const QString& what,
               const QString& detail);

}  // namespace orvo::report
