#include "app/ui/Translation.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTranslator>

#include "app/ui/widgets/TCaptionPanel.h"
#include "app/ui/QueryTableModel.h"
#include "app/ui/widgets/TLabeledEdit.h"

namespace orvo {

namespace {

// What TranslateForm does with one component, and whether the components it
// holds are the window's components too (a group box's are; a combo box's
// inner list is not).
enum class Inside { Skip, Walk };

QString Tr(const QString& text) { return TranslateText(text, true); }

Inside TranslateMenuItem(QAction* a) {
  QString caption = a->text();
  caption.remove(QLatin1Char('&'));
  a->setText(Tr(caption));
  return Inside::Skip;
}

Inside TranslateLabeledEdit(TLabeledEdit* e) {
  e->setLabelText(Tr(e->labelText()) + QStringLiteral("    "));
  return Inside::Skip;
}

Inside TranslatePanel(TCaptionPanel* p) {
  p->SetCaption(Tr(p->Caption()));
  return Inside::Walk;
}

Inside TranslateGrid(QTableView* grid) {
  QAbstractItemModel* model = grid->model();
  if (!model) return Inside::Skip;
  if (auto* list = qobject_cast<QueryTableModel*>(model)) {
    // A column without a title of its own shows its field name, which is
    // then the text translated.
    for (int c = 0; c < static_cast<int>(list->Bindings().size()); ++c) {
      const ColumnBinding& b = list->Bindings()[static_cast<std::size_t>(c)];
      list->SetTitle(c, Tr(b.title.isEmpty() ? b.field : b.title));
    }
    return Inside::Skip;
  }
  for (int c = 0; c < model->columnCount(); ++c) {
    const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    model->setHeaderData(c, Qt::Horizontal, Tr(title), Qt::DisplayRole);
  }
  return Inside::Skip;
}

template <class Button>
Inside TranslateCaption(Button* b) {
  b->setText(Tr(b->text()));
  return Inside::Skip;
}

template <class Control>
Inside TranslateCaptionAndHint(Control* c) {
  const QString t = Tr(c->text());
  c->setText(t);
  c->setToolTip(t);
  return Inside::Skip;
}

Inside TranslateToolButton(QToolButton* b) {
  // A tool button of a tool bar action shows the action's text, which is
  // translated as the action.
  if (b->defaultAction()) return Inside::Skip;
  return TranslateCaptionAndHint(b);
}

Inside TranslateGroupBox(QGroupBox* g) {
  g->setTitle(Tr(g->title()));
  return Inside::Walk;
}

Inside TranslatePages(QTabWidget* t) {
  for (int i = 0; i < t->count(); ++i) t->setTabText(i, Tr(t->tabText(i)));
  return Inside::Walk;
}

Inside TranslateCheckList(QListWidget* l) {
  for (int i = 0; i < l->count(); ++i) l->item(i)->setText(Tr(l->item(i)->text()));
  return Inside::Skip;
}

Inside TranslateComboBox(QComboBox* c) {
  const int selected = c->currentIndex();
  for (int i = 0; i < c->count(); ++i) c->setItemText(i, Tr(c->itemText(i)));
  c->setCurrentIndex(selected >= 0 ? selected : -1);
  return Inside::Skip;
}

Inside Untouched(QObject*) { return Inside::Skip; }

// The component kinds and the Qt classes that stand for them. A component
// meets the first row whose class it is of, so a class stands before the
// classes it derives from (QCheckBox, QRadioButton, QToolButton and
// QPushButton share QAbstractButton; TCaptionPanel is a QLabel).
//
//   menu item        QAction                  caption without "&"
//   labeled edit     TLabeledEdit             label caption + four spaces
//   panel            TCaptionPanel            caption
//   data grid        QTableView               every column title of its model
//   check box,
//   data check box   QCheckBox                caption
//   radio button     QRadioButton             caption
//   tool button      QToolButton              caption and hint
//   button           QPushButton              caption and hint
//   group box,
//   radio group      QGroupBox                caption (its radio buttons are
//                                             components of their own)
//   page control     QTabWidget               every page's caption
//   check list box   QListWidget              every item
//   combo box        QComboBox                every item, selection kept
//   label            QLabel                   caption and hint
//   not touched      QStatusBar, QAbstractSpinBox (spin edits, date and time
//                    pickers), QLineEdit, other scroll areas (QMdiArea ...)
template <class Kind, Inside (*Translate)(Kind*)>
Inside Apply(QObject* o) {
  return Translate(static_cast<Kind*>(o));
}

template <class Kind>
bool Is(QObject* o) {
  return qobject_cast<Kind*>(o) != nullptr;
}

struct KindRule {
  bool (*is)(QObject*);
  Inside (*apply)(QObject*);
};

const KindRule kRules[] = {
    {Is<QAction>, Apply<QAction, TranslateMenuItem>},
    {Is<TLabeledEdit>, Apply<TLabeledEdit, TranslateLabeledEdit>},
    {Is<TCaptionPanel>, Apply<TCaptionPanel, TranslatePanel>},
    {Is<QTableView>, Apply<QTableView, TranslateGrid>},
    {Is<QCheckBox>, Apply<QCheckBox, TranslateCaption<QCheckBox>>},
    {Is<QRadioButton>, Apply<QRadioButton, TranslateCaption<QRadioButton>>},
    {Is<QToolButton>, Apply<QToolButton, TranslateToolButton>},
    {Is<QPushButton>, Apply<QPushButton, TranslateCaptionAndHint<QPushButton>>},
    {Is<QGroupBox>, Apply<QGroupBox, TranslateGroupBox>},
    {Is<QTabWidget>, Apply<QTabWidget, TranslatePages>},
    {Is<QListWidget>, Apply<QListWidget, TranslateCheckList>},
    {Is<QComboBox>, Apply<QComboBox, TranslateComboBox>},
    {Is<QLabel>, Apply<QLabel, TranslateCaptionAndHint<QLabel>>},
    {Is<QStatusBar>, Untouched},
    {Is<QAbstractSpinBox>, Untouched},
    {Is<QLineEdit>, Untouched},
    {[](QObject* o) { return Is<QAbstractScrollArea>(o) && !Is<QScrollArea>(o); }, Untouched},
};

void TranslateComponents(QObject* owner) {
  for (QObject* child : owner->children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) {
      // Dialogs and child windows translate themselves when they are shown.
      if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w)) continue;
    }
    Inside inside = Inside::Walk;
    for (const KindRule& rule : kRules) {
      if (rule.is(child)) {
        inside = rule.apply(child);
        break;
      }
    }
    if (inside == Inside::Walk) TranslateComponents(child);
  }
}

}  // namespace

void TranslateForm(QWidget* window) {
  if (!window) return;
  try {
    window->setWindowTitle(Tr(window->windowTitle()));
    TranslateComponents(window);
  } catch (...) {
    // A window that cannot be translated completely keeps the rest of its
    // texts as they are; nothing is shown.
  }
}

bool UseQtTextsOf(std::uint8_t languageChoice) {
  static QTranslator qtTexts;
  QCoreApplication::removeTranslator(&qtTexts);
  if (languageChoice != 0) return true;
  const bool loaded = qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return loaded && QCoreApplication::installTranslator(&qtTexts);
}

}  // namespace orvo
