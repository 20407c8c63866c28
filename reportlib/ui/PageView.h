#pragma once
// Shows one prepared page as paper on a grey desk, at a zoom that is either
// a fixed percentage or follows the visible area (page width, whole page).

#include <QWidget>

namespace orvo::report {

class PreparedReport;

class PageView : public QWidget {
  Q_OBJECT

 public:
  enum class Fit { None, Width, Page };

  PageView(const PreparedReport& report, QWidget* parent = nullptr);

  int Page() const { return page_; }
  void SetPage(int index);
  // Zoom 1 is the page's real size on this screen.
  void SetZoom(double zoom);
  void SetFit(Fit fit, QSize viewport);
  double Zoom() const { return zoom_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QSizeF PageSizePx(double zoom) const;

  const PreparedReport& report_;
  int page_ = 0;
  double zoom_ = 1.0;
};

}  // namespace orvo::report
