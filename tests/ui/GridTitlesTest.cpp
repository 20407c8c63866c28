// Grid titles of the grids over a query are translated like any caption; a
// column without a title shows its field name, which is then translated.
#include <gtest/gtest.h>

#include <QTableView>

#include "app/ui/Translation.h"
#include "app/ui/QueryTableModel.h"
#include "tests/support/LockedProgram.h"

namespace orvo {
namespace {

TEST(GridTitlesTest, TitlesAndFieldNamesAreTranslated) {
  test::LockedProgram program({"--records", "1"});
  program.folder.WriteFile("ENG.ini", "[package]\nrecordno=number\nusertype=kind of user\n");
  OpenLanguageFile(1);

  QWidget window;
  auto* grid = new QTableView(&window);
  QueryTableModel model(program.data->qryRecord);
  model.SetBindings({{"recordNo", "record no"}, {"usertype", ""}, {"opTime", "optime"}});
  grid->setModel(&model);
  TranslateForm(&window);

  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Number");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Kind of user");
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Optime");
}

}  // namespace
}  // namespace orvo
