// Qt backend: the help engine.
// Implements: WinHelpA. A help file is an HTML page (see FindHelpPage) shown in one viewer window
// with its contents (the page's headings) beside the text. A keyword is a named anchor of the
// page, matched without regard to case; the viewer opens at the heading it belongs to.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <vector>

#include "platform/help.h"
#include "platform/profile.h"
#include "platform/qt/help_viewer.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_backend.h"

namespace {

constexpr const char* kBuiltInFolder = ":/doz/help/";

class HelpViewer : public QWidget {
  public:
    HelpViewer() {
        setObjectName(QStringLiteral("HelpViewer"));
        setAttribute(Qt::WA_DeleteOnClose);
        resize(760, 560);

        text_ = new QTextBrowser;
        text_->setObjectName(QStringLiteral("HelpText"));
        text_->setOpenExternalLinks(true);
        contents_ = new QTreeWidget;
        contents_->setObjectName(QStringLiteral("HelpContents"));
        contents_->setHeaderHidden(true);
        contents_->setRootIsDecorated(false);

        auto* toolbar = new QToolBar;
        QAction* start = toolbar->addAction(tr("Contents"));
        QAction* back = toolbar->addAction(tr("Back"));
        QAction* forward = toolbar->addAction(tr("Forward"));
        back->setEnabled(false);
        forward->setEnabled(false);
        connect(start, &QAction::triggered, this, [this] { ShowStart(); });
        connect(back, &QAction::triggered, text_, &QTextBrowser::backward);
        connect(forward, &QAction::triggered, text_, &QTextBrowser::forward);
        connect(text_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
        connect(text_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

        auto* splitter = new QSplitter;
        splitter->addWidget(contents_);
        splitter->addWidget(text_);
        splitter->setStretchFactor(1, 1);
        splitter->setSizes({240, 520});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(toolbar);
        layout->addWidget(splitter);

        connect(contents_, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* item) { ShowAt(item->data(0, Qt::UserRole).toInt()); });
        // A link within the page changes only the fragment: the contents stay, the mark follows.
        connect(text_, &QTextBrowser::sourceChanged, this, [this](const QUrl& source) {
            const QUrl document = source.adjusted(QUrl::RemoveFragment);
            if (document != shown_) {
                shown_ = document;
                Rebuild();
            }
            MarkSection(TopOfView());
        });
        // Following the text: the contents mark the section at the top of the view.
        connect(text_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { MarkSection(TopOfView()); });
    }

    // Shows `page`, loading it unless it is showing already.
    void Load(const QString& page) {
        if (page_ == page) return;
        page_ = page;
        text_->setSource(page.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + page)
                                                           : QUrl::fromLocalFile(page));
    }

    void ShowStart() { ShowAt(0); }

    // Opens at the section of the named anchor `keyword`; false when the page has none.
    bool ShowKeyword(const QString& keyword) {
        for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                for (const QString& name : fragment.charFormat().anchorNames()) {
                    if (name.compare(keyword, Qt::CaseInsensitive) == 0) {
                        ShowAt(fragment.position());
                        return true;
                    }
                }
            }
        }
        return false;
    }

  private:
    // Scrolls the block holding `position` to the top of the view.
    void ShowAt(int position) {
        const QTextBlock block = text_->document()->findBlock(position);
        QTextCursor cursor(block);
        text_->setTextCursor(cursor);
        // The whole page laid out first, so the scroll range reaches the block.
        QAbstractTextDocumentLayout* layout = text_->document()->documentLayout();
        layout->documentSize();
        const QRectF box = layout->blockBoundingRect(block);
        const qreal margin = text_->document()->documentMargin();
        text_->verticalScrollBar()->setValue(static_cast<int>(box.top() - margin));
        // The section of the block, also when the page ends too soon to bring it to the top.
        MarkSection(block.position());
    }

    // The contents list the page's headings: second-level ones at the top, deeper ones under the
    // heading before them. The page's title heading stands first, for its start.
    void Rebuild() {
        contents_->clear();
        setWindowTitle(text_->documentTitle().isEmpty() ? tr("Help") : text_->documentTitle());
        QTreeWidgetItem* parent = nullptr;
        for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next()) {
            const int level = block.blockFormat().headingLevel();
            if (level == 0) continue;
            QTreeWidgetItem* item = nullptr;
            if (level <= 2 || parent == nullptr) {
                item = new QTreeWidgetItem(contents_);
                parent = item;
            } else {
                item = new QTreeWidgetItem(parent);
            }
            item->setText(0, block.text().trimmed());
            item->setData(0, Qt::UserRole, level == 1 ? 0 : block.position());
        }
        contents_->expandAll();
    }

    int TopOfView() const { return text_->cursorForPosition(QPoint(0, 0)).position(); }

    // Selects the last heading at or before `position`.
    void MarkSection(int position) {
        QTreeWidgetItem* current = nullptr;
        for (QTreeWidgetItemIterator it(contents_); *it != nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole).toInt() <= position) current = *it;
        }
        if (current != nullptr) contents_->setCurrentItem(current);
    }

    QString page_;
    QUrl shown_;  // the document shown, without a fragment
    QTextBrowser* text_ = nullptr;
    QTreeWidget* contents_ = nullptr;

  public:
    QTextBrowser* Text() const { return text_; }
    QTreeWidget* Contents() const { return contents_; }
};

QPointer<HelpViewer>& Viewer() {
    static QPointer<HelpViewer> viewer;
    return viewer;
}

QString ProgramFolder() {
    char path[4096] = {};
    if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return QString();
    return QFileInfo(QString::fromLocal8Bit(path)).absolutePath();
}

}  // namespace

// Registers the built-in pages; a resource in a static library is not registered by itself.
void RegisterBuiltInPages() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(doz_help);
        return true;
    }();
    (void)registered;
}

namespace dozqt {

QString FindHelpPage(const char* helpFile) {
    RegisterBuiltInPages();
    if (helpFile == nullptr || helpFile[0] == '\0') return QString();
    QString name = QString::fromLocal8Bit(helpFile);
    if (name.endsWith(QLatin1String(".hlp"), Qt::CaseInsensitive)) {
        name = name.left(name.size() - 4) + QStringLiteral(".html");
    }
    const bool hasFolder = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
    std::vector<QString> candidates;
    if (hasFolder) {
        candidates.push_back(name);
    } else {
        const QString folder = ProgramFolder();
        if (!folder.isEmpty()) {
            candidates.push_back(folder + QLatin1Char('/') + QLatin1String(kHelpFolder) +
                                 QLatin1Char('/') + name);
        }
        candidates.push_back(QLatin1String(kBuiltInFolder) + name);
    }
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isReadable()) return candidate;
    }
    return QString();
}

QWidget* HelpViewerWindow() {
    return Viewer().data();
}

QTextBrowser* HelpViewerText() {
    return Viewer() ? Viewer()->Text() : nullptr;
}

QTreeWidget* HelpViewerContents() {
    return Viewer() ? Viewer()->Contents() : nullptr;
}

}  // namespace dozqt

BOOL WinHelpA(HWND owner, const char* helpFile, UINT command, std::uintptr_t data) {
    if (command == HELP_QUIT) {
        if (Viewer()) Viewer()->close();
        return TRUE;
    }
    if (command != HELP_CONTENTS && command != HELP_KEY) return FALSE;
    const auto* keyword = reinterpret_cast<const char*>(data);
    if (command == HELP_KEY && keyword == nullptr) return FALSE;
    const QString page = dozqt::FindHelpPage(helpFile);
    if (page.isEmpty()) return FALSE;

    // A window of its own, not owned by the asking window: it stays usable while a dialog is
    // open and outlives the dialog that asked for it.
    if (!Viewer()) {
        Viewer() = new HelpViewer;
        // Beside the asking window, once: a viewer the operator moved stays where it was put.
        const QWidget* asking = dozqt::WidgetOf(owner);
        if (asking == nullptr) asking = QApplication::activeWindow();
        dozqt::MoveBeside(Viewer(), asking != nullptr ? asking->window() : nullptr);
    }
    HelpViewer* viewer = Viewer();
    viewer->Load(page);
    viewer->show();
    // An unknown keyword still opens the help, at its start.
    if (command == HELP_CONTENTS || !viewer->ShowKeyword(QString::fromLocal8Bit(keyword))) {
        viewer->ShowStart();
    }
    viewer->raise();
    viewer->activateWindow();
    return TRUE;
}
