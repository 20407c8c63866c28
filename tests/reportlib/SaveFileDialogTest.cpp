// The save dialog of the exports over the program folder, where the
// database lies open. A POSIX lock belongs to the process and goes with the
// first close() of any descriptor of its file: a dialog that opened a file
// of the folder to learn its type released the locks the database engine
// held on it (its write-ahead index), and another program then took the
// database from under this one ("locking protocol", or worse).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "reportlib/ui/SaveFileDialog.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/ModalScript.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {
namespace {

// A lock of one byte of a file.
struct flock ByteLock(short type, off_t offset) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  return lock;
}

// Whether another process sees a lock on byte `offset` of `path`: asked from
// a child, as a process never sees its own locks as conflicting.
bool LockedForOthers(const std::string& path, off_t offset) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(path.c_str(), O_RDWR);
    struct flock lock = ByteLock(F_WRLCK, offset);
    const bool held = fd >= 0 && fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    _exit(held ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(SaveFileDialogTest, ListingTheDatabaseFolderKeepsTheDatabasesLocks) {
  EnsureApplication();
  TempDir dir;
  // Held as the engine holds its write-ahead index: a read lock on the byte
  // that tells other processes the index is in use. The name says nothing
  // of the type, so a dialog that types files by content would read it.
  dir.WriteFile("Orvo_Data.mdb-shm", std::string(32768, '\0'));
  dir.WriteFile("Orvo_Data.mdb", std::string(4096, '\x11'));
  dir.WriteFile("records.xls", "");
  const std::string shm = (dir / "Orvo_Data.mdb-shm").string();
  const int fd = open(shm.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock lock = ByteLock(F_RDLCK, 128);
  ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
  ASSERT_TRUE(LockedForOthers(shm, 128));

  bool listed = false;
  ModalScript script;
  script.Then("dlgSaveXls", [&](QWidget* w) {
    // The operator goes to the program folder.
    qobject_cast<QFileDialog*>(w)->setDirectory(QString::fromStdString(dir.Path().string()));
    auto* model = w->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The folder listed (its one .xls file shown), then a second for the
    // details of its files, which the dialog gathers on a thread of its own.
    const QModelIndex folder = model->index(QString::fromStdString(dir.Path().string()));
    QElapsedTimer waited;
    waited.start();
    while (!listed && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      listed = model->rowCount(folder) > 0;
    }
    waited.restart();
    while (waited.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    static_cast<QDialog*>(w)->reject();
  });
  script.Start();
  EXPECT_TRUE(report::AskFileToSave(nullptr, "dlgSaveXls", "Export", "Excel file (*.xls)", "xls").isEmpty());
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(listed);
  EXPECT_TRUE(LockedForOthers(shm, 128));
  close(fd);
}

}  // namespace
}  // namespace orvo::test
