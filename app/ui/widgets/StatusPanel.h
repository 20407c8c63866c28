#pragma once
// A panel of a window's status bar: a framed label named after its bar and
// its place ("StatusBar1Panel0"), as the tests and the translation find it.

#include <QLabel>
#include <QStatusBar>

namespace orvo {

// How a panel takes its width: exactly its design width; at least that, as
// wide as its text; or at least that and whatever the bar has left.
enum class TPanelWidth { Fixed, AtLeast, Rest };

QLabel* AddStatusPanel(QStatusBar& bar, int index, int width, TPanelWidth kind = TPanelWidth::Fixed);

}  // namespace orvo
