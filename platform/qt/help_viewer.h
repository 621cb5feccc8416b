// The Qt backend's help viewer: one window showing a help page, with its contents beside it.
// WinHelpA (help.cpp) drives it; tests and the screenshot tool look at it through these.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QTreeWidget;

namespace dozqt {

// The help page a help file name stands for, or an empty string when there is none. "NAME.hlp"
// (any case) stands for the page NAME.html; another name is taken as it is. A name with a folder
// is looked for there only; a bare name in the folder `kHelpFolder` beside the program file, then
// among the pages built into the program.
QString FindHelpPage(const char* helpFile);

// The viewer while it is open, nullptr otherwise.
QWidget* HelpViewerWindow();
// Its text and its contents (a list of the page's headings).
QTextBrowser* HelpViewerText();
QTreeWidget* HelpViewerContents();

}  // namespace dozqt
