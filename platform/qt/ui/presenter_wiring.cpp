/*
 * Routes every user action from the tray menu, the properties window and the versions window to
 * the matching TrayApp method, so the three views hold no logic of their own and the presenter
 * decides what each action does. Each connection is a lambda that captures the TrayApp by
 * reference and has no context object, so it lasts as long as its sender; the TrayApp must
 * therefore stay alive while these views can still emit. Qt strings are turned into UTF-8
 * std::string on the way, since TrayApp takes only standard types.
 */
#include "ui/presenter_wiring.h"

#include "app/tray_app.h"
#include "ui/properties_window.h"
#include "ui/system_tray.h"
#include "ui/versions_window.h"

namespace kestrovane::qt {

// Call once for a given set of objects: Qt keeps every connection made, so a second call would run
// each TrayApp method twice per signal.
void ConnectToPresenter(SystemTray& tray, PropertiesWindow& window, VersionsWindow& versions,
                        TrayApp& app) {
  // Tray menu choices; the file-specific ones carry an index that is passed on unchanged for
  // TrayApp to look up.
  QObject::connect(&tray, &SystemTray::backupNowChosen, [&app] { app.BackupNow(); });
  QObject::connect(&tray, &SystemTray::propertiesChosen, [&app] { app.ShowProperties(); });
  QObject::connect(&tray, &SystemTray::openFolderChosen,
                   [&app](std::size_t file) { app.OpenFolder(file); });
  QObject::connect(&tray, &SystemTray::versionsChosen,
                   [&app](std::size_t file) { app.ShowVersions(file); });
  QObject::connect(&tray, &SystemTray::quitChosen, [&app] { app.Quit(); });

  // The row is forwarded as the window reports it; matching it to a file is left to TrayApp.
  QObject::connect(&window, &PropertiesWindow::fileChosen,
                   [&app](std::size_t row) { app.FileChosen(row); });
  QObject::connect(&window, &PropertiesWindow::addFileRequested, [&app] { app.AddFile(); });
  QObject::connect(&window, &PropertiesWindow::addFolderRequested, [&app] { app.AddFolder(); });
  QObject::connect(&window, &PropertiesWindow::removeFileRequested, [&app] { app.RemoveFile(); });
  QObject::connect(&window, &PropertiesWindow::intervalMoved,
                   [&app](int count) { app.IntervalMoved(count); });
  QObject::connect(&window, &PropertiesWindow::unitChosen,
                   [&app](Unit unit) { app.UnitChosen(unit); });
  QObject::connect(&window, &PropertiesWindow::browseRequested, [&app] { app.BrowseForFile(); });
  // Edited paths arrive as the user typed them, converted with toStdString, which yields UTF-8, so
  // non-ASCII names survive the hand-over.
  QObject::connect(&window, &PropertiesWindow::sourceEdited,
                   [&app](const QString& path) { app.SourceEdited(path.toStdString()); });
  QObject::connect(&window, &PropertiesWindow::copyFolderBrowseRequested,
                   [&app] { app.BrowseForCopyFolder(); });
  QObject::connect(&window, &PropertiesWindow::copyFolderEdited,
                   [&app](const QString& path) { app.CopyFolderEdited(path.toStdString()); });
  QObject::connect(&window, &PropertiesWindow::dailyOnlyToggled,
                   [&app](bool dailyOnly) { app.DailyOnlyToggled(dailyOnly); });
  QObject::connect(&window, &PropertiesWindow::skipUnchangedToggled,
                   [&app](bool skip) { app.SkipUnchangedToggled(skip); });
  QObject::connect(&window, &PropertiesWindow::keepCopiesChanged,
                   [&app](int count) { app.KeepCopiesChanged(count); });
  QObject::connect(&window, &PropertiesWindow::thinCopiesToggled,
                   [&app](bool thin) { app.ThinCopiesToggled(thin); });
  QObject::connect(&window, &PropertiesWindow::copyOnSaveToggled,
                   [&app](bool on) { app.CopyOnSaveToggled(on); });
  QObject::connect(&window, &PropertiesWindow::startAtLoginToggled,
                   [&app](bool on) { app.StartAtLoginToggled(on); });
  QObject::connect(&window, &PropertiesWindow::exclusionsEdited,
                   [&app](const QString& text) { app.ExclusionsEdited(text.toStdString()); });
  QObject::connect(&window, &PropertiesWindow::hideRequested, [&app] { app.HideRequested(); });
  QObject::connect(&window, &PropertiesWindow::closeRequested, [&app] { app.CloseRequested(); });

  // The versions window names a copy by its QString name; each action hands that name to TrayApp
  // as UTF-8.
  QObject::connect(&versions, &VersionsWindow::openRequested,
                   [&app](const QString& name) { app.OpenVersion(name.toStdString()); });
  QObject::connect(&versions, &VersionsWindow::showInFolderRequested,
                   [&app](const QString& name) { app.ShowVersionInFolder(name.toStdString()); });
  QObject::connect(&versions, &VersionsWindow::saveAsRequested,
                   [&app](const QString& name) { app.SaveVersionAs(name.toStdString()); });
  QObject::connect(&versions, &VersionsWindow::restoreRequested,
                   [&app](const QString& name) { app.RestoreVersion(name.toStdString()); });
  QObject::connect(&versions, &VersionsWindow::refreshRequested, [&app] { app.RefreshVersions(); });
  QObject::connect(&versions, &VersionsWindow::closeRequested, [&app] { app.VersionsClosed(); });
  // The typed filter text and the chosen tree path are likewise converted before TrayApp sees
  // them.
  QObject::connect(&versions, &VersionsWindow::treeFilterTyped,
                   [&app](const QString& text) { app.TreeFilterTyped(text.toStdString()); });
  QObject::connect(&versions, &VersionsWindow::treeFileChosen,
                   [&app](const QString& path) { app.TreeFileChosen(path.toStdString()); });
}

}  // namespace kestrovane::qt
