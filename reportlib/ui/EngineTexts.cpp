/*
 * Builds the engine's two fixed interface text tables. Each is a function-local static, made on
 * its first call and then returned by reference, so a caller may keep the reference for the rest
 * of the program's life. The %1 and %2 placeholders are filled with QString::arg where the texts
 * are used.
 */
#include "reportlib/ui/EngineTexts.h"

namespace orvo::report {

const EngineTexts& EnglishTexts() {
  // The designated initialisers must follow the struct's declaration order, or the build fails. A
  // field left out would stay an empty QString.
  static const EngineTexts texts{
      .previewTitle = "Preview",
      .print = "Print",
      .savePdf = "Save as PDF",
      .exportXls = "Export to Excel",
      .close = "Close",
      .firstPage = "First page",
      .previousPage = "Previous page",
      .nextPage = "Next page",
      .lastPage = "Last page",
      .pageCount = "of %1",
      .zoom = "Zoom",
      .fitWidth = "Page width",
      .fitPage = "Whole page",
      .savePdfCaption = "Save as PDF",
      .pdfFilter = "PDF file (*.pdf)",
      .saveXlsCaption = "Export to Excel",
      .xlsFilter = "Excel file (*.xls)",
      .xlsOptionsTitle = "Export to Excel",
      .rows = "Rows",
      .allRows = "All rows",
      .pagesFrom = "Pages",
      .pagesTo = "to",
      .openAfterExport = "Open the file after export",
      .ok = "OK",
      .cancel = "Cancel",
      .progressTitle = "Exporting",
      .progressText = "Writing rows: %1 of %2",
      .errorTitle = "Error",
      .databaseOpenError = "The database could not be opened.",
      .statementError = "The database could not run the report's query.",
      .templateError = "The report template could not be read.",
      .writeError = "The file could not be written.",
      .printError = "The report could not be printed.",
      .openFileError = "The exported file could not be opened.",
      .unexpectedError = "The report could not be made.",
      .invalidTime = "Invalid time",
  };
  // PreviewWindow keeps this reference as a member; the static keeps it valid.
  return texts;
}

const EngineTexts& ChineseTexts() {
  // The field order is the same as in the English table. pageCount wraps %1 in a whole phrase
  // here. In both tables progressText takes rows written as %1 and the total as %2, the order of
  // its arg calls.
  static const EngineTexts texts{
      .previewTitle = "预览",
      .print = "打印",
      .savePdf = "另存为 PDF",
      .exportXls = "导出 Excel",
      .close = "关闭",
      .firstPage = "首页",
      .previousPage = "上一页",
      .nextPage = "下一页",
      .lastPage = "末页",
      .pageCount = "共 %1 页",
      .zoom = "缩放",
      .fitWidth = "页宽",
      .fitPage = "整页",
      .savePdfCaption = "另存为 PDF",
      .pdfFilter = "PDF 文件 (*.pdf)",
      .saveXlsCaption = "导出 Excel",
      .xlsFilter = "Excel file (*.xls)",
      .xlsOptionsTitle = "导出 Excel",
      .rows = "行",
      .allRows = "全部行",
      .pagesFrom = "页码从",
      .pagesTo = "到",
      .openAfterExport = "导出后打开文件",
      .ok = "确定",
      .cancel = "取消",
      .progressTitle = "正在导出",
      .progressText = "正在写入：第 %1 行，共 %2 行",
      .errorTitle = "错误",
      .databaseOpenError = "无法打开数据库。",
      .statementError = "数据库无法执行报表的查询。",
      .templateError = "无法读取报表模板。",
      .writeError = "无法写入文件。",
      .printError = "无法打印报表。",
      .openFileError = "无法打开导出的文件。",
      .unexpectedError = "无法生成报表。",
      .invalidTime = "无效时间",
  };
  return texts;
}

}  // namespace orvo::report
