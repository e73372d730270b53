// The Scan page: the program's own scan list, one channel per timer tick, each line drawn
// with the channel's level history; the popup menu's Cut, Paste, Mute and Clear.
#include "Unit1.h"

#include "FreqText.h"
#include "Look.h"
#include "ScanListDelegate.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

constexpr int ScanLineHeight = 32;
constexpr int ScanFontPixels = 8;
constexpr int EnterKey = 13;
constexpr int TextInset = 2;  // the text's corner from the line's top-left corner
constexpr int GraphInset = 5; // the graph's first column from the line's left edge
constexpr int GraphMargin = 10;
const QColor OddLineColour{128, 255, 128};
constexpr int DefaultLevelsPlusOne = 64; // without a receiver: the AR8000's 0..63

const char* ModulationText(int32_t flags) {
    const int m = flags & ModulationMask;
    return m < 6 ? ModulationName[m] : "";
}

// Enter in the list tunes, as a double-click does; every other key goes to the list.
class EnterFilter : public QObject {
public:
    EnterFilter(TMain* window, QObject* parent) : QObject(parent), Window(window) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        Window->ScanListKeyPress(EnterKey);
        return true;
    }

private:
    TMain* Window;
};

} // namespace

void TMain::BuildScanPage() {
    auto* column = new QVBoxLayout(ScanSheet);
    column->setContentsMargins(0, 0, 0, 0);
    ScanList = new QListWidget(ScanSheet);
    ScanList->setUniformItemSizes(true);
    ScanList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // lines fit the width
    ScanList->setSelectionMode(QAbstractItemView::SingleSelection);
    ScanList->setFont(MonoFont(ScanFontPixels));
    ScanList->setToolTip(QStringLiteral("Scanned frequencies"));
    ScanList->setItemDelegate(new ScanListDelegate(
        ScanLineHeight,
        [this](QPainter& p, int index, const QRect& r, bool focused) {
            ScanListDrawItem(p, index, r, focused);
        },
        ScanList));
    ScanList->installEventFilter(new EnterFilter(this, ScanList));
    column->addWidget(ScanList);
    BuildScanList();
}

void TMain::BuildScanList() {
    ScanMenu = new QMenu(ScanList);
    auto item = [&](const char* caption, const char* hint, QKeySequence keys) {
        QAction* a = ScanMenu->addAction(QString::fromLatin1(caption));
        if (hint) a->setStatusTip(QString::fromLatin1(hint));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ScanList->addAction(a); // the shortcuts work while the list has the focus
        return a;
    };
    ScanCutMenu = item("Cut", "Cut entry", QKeySequence(Qt::CTRL | Qt::Key_X));
    ScanPasteMenu = item("Paste", "Paste cut entry", QKeySequence(Qt::CTRL | Qt::Key_V));
    ScanMuteMenu = item("Mute", nullptr, QKeySequence(Qt::CTRL | Qt::Key_M));
    ScanMuteMenu->setCheckable(true); // triggering it toggles the check mark
    ScanClearMenu = item("Clear", nullptr, QKeySequence());
    ScanList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ScanList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ScanMenu->popup(ScanList->viewport()->mapToGlobal(at)); });
    connect(ScanCutMenu, &QAction::triggered, this, &TMain::ScanCutMenuClick);
    connect(ScanPasteMenu, &QAction::triggered, this, &TMain::ScanPasteMenuClick);
    connect(ScanClearMenu, &QAction::triggered, this, &TMain::ScanClearMenuClick);
    connect(ScanList, &QListWidget::doubleClicked, this, &TMain::ScanListDblClick);
}

void TMain::RebuildScanList() {
    ScanList->clear();
    if (!ScanRoot) return;
    for (FreqEntry* c = ScanRoot->GetFirstChild(); c; c = c->GetNext())
        ScanList->addItem(QString::fromStdString(c->GetName()));
}

// While a scan step is suspended in a message box it holds the list: adding then could
// replace the very channel the step works on.
void TMain::AddToScanList(const FreqEntry* entry) {
    if (!entry || (ScanRoot && ScanRoot->IsLocked())) return;
    ScanRoot = entry->Flatten(std::unique_ptr<FreqEntry>(ScanRoot)).release();
    RebuildScanList();
}

void TMain::ScanTick() {
    if (!ScanRoot || ScanRoot->IsLocked() || !Receiver || Receiver->IsBusy()) return;
    ScanRoot->Lock();
    FreqEntry* channel = ScanRoot->GetChild(++ScanPos);
    if (!channel) {
        ScanPos = 0;
        channel = ScanRoot->GetChild(0);
    }
    if (channel) ScanStep(*channel);
    ScanRoot->Unlock();
}

void TMain::ScanStep(FreqEntry& channel) {
    int32_t* levels = channel.MakeLevels();
    std::memmove(levels, levels + 1, (LevelCount - 1) * sizeof(int32_t));
    levels[LevelCount - 1] = NoLevelSample;
    if (!StillScanning()) return;

    const int32_t freq = channel.GetMinFreq();
    // The frequency is rounded to the receiver's step: a channel off that grid needs its own.
    const int32_t step = Receiver->GetStep();
    if (step > 0 && freq % step != 0) {
        Receiver->SetStep(channel.GetStep());
        if (!StillScanning()) return;
    }
    Receiver->SetFrequency(freq);
    if (!StillScanning()) return;
    Receiver->SetFlags(channel.GetFlags() | (ScanMuteMenu->isChecked() ? FlagMute : 0));
    if (!StillScanning()) return;
    UpdateDisplay();
    const int32_t level = Receiver->GetLevel();
    if (!StillScanning()) return;
    levels[LevelCount - 1] = level + 1;
    StatusBar->showMessage(
        QString::asprintf("Scanning #%d (%s)", ScanPos + 1, channel.GetName().c_str()));
    if (ScanPos == 0 && PageControl->currentWidget() == ScanSheet) ScanList->viewport()->repaint();
}

void TMain::ScanListDrawItem(QPainter& canvas, int index, const QRect& rect, bool focused) {
    const QPalette& pal = ScanList->palette();
    const QColor background = focused     ? pal.color(QPalette::Highlight)
                              : index % 2 ? OddLineColour
                                          : QColor(Qt::white);
    const QColor text =
        focused ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    const QColor grey = pal.color(QPalette::Disabled, QPalette::WindowText);
    canvas.fillRect(rect, background);
    const FreqEntry* channel = ScanRoot ? ScanRoot->GetChild(index) : nullptr;
    if (!channel) return;

    canvas.setPen(text);
    canvas.setFont(ScanList->font());
    const QString line = QString::asprintf("%-30s %12s [%s]", channel->GetName().c_str(),
                                           FreqToText(channel->GetMinFreq()).c_str(),
                                           ModulationText(channel->GetFlags()));
    canvas.drawText(rect.translated(TextInset, TextInset),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, line);

    DrawHistory(canvas, channel->GetLevels(), rect, text.rgb(), grey.rgb());
}

// The graph goes into a transparent picture drawn over the text in one call: as exact as
// a line per column, and cheap enough for a list repainted once per pass.
void TMain::DrawHistory(QPainter& canvas, const int32_t* levels, const QRect& line, QRgb text,
                        QRgb grey) {
    const int n = line.width() - GraphMargin;
    const int h = line.height();
    if (n <= 0 || h <= 0) return;
    const int base = h - h / 4; // rows counted from the line's top
    const int levelsPlusOne = Receiver ? Receiver->MaxLevel() + 1 : DefaultLevelsPlusOne;
    QImage graph(n, h, QImage::Format_ARGB32_Premultiplied);
    graph.fill(Qt::transparent);
    uchar* bits = graph.bits();
    const qsizetype stride = graph.bytesPerLine();
    auto column = [&](int i, int from, int to, QRgb colour) {
        for (int y = std::max(from, 0); y < std::min(to, h); ++y)
            reinterpret_cast<QRgb*>(bits + y * stride)[i] = colour;
    };
    for (int i = 0; i < n; ++i) {
        const int k = LevelCount - n + i;
        int s = k >= 0 && levels ? levels[k] : NoLevelSample;
        const QRgb pen = s < 0 ? grey : text;
        if (s < 0) s = 0;
        if (s != 0) {
            const int e = (h * s / levelsPlusOne) / 2 + 1;
            column(i, base - 5 - e / 2, base - 3 + e / 2, pen); // the end point excluded
        } else if (i % 2 == 1) {
            column(i, base - 4, base - 3, pen);
        }
    }
    canvas.drawImage(line.left() + GraphInset, line.top(), graph);
}

void TMain::ScanListDblClick() {
    if (Ignoring() || !ScanRoot) return;
    const int row = ScanList->currentRow();
    const FreqEntry* channel = row >= 0 ? ScanRoot->GetChild(row) : nullptr;
    if (!channel) return;
    // Copied first: a box opened by a receiver call below lets the user cut the channel.
    const int32_t freq = channel->GetMinFreq();
    const int32_t step = channel->GetStep();
    const int32_t flags = channel->GetFlags();
    CurrentPage = TuneSheet;
    ShowPage(TuneSheet);
    // The step before the frequency, which is rounded to the step the receiver has.
    Receiver->SetFlags(flags);
    Receiver->SetStep(step);
    Receiver->SetFrequency(freq);
    UpdateDisplay();
}

void TMain::ScanListKeyPress(int key) {
    if (key == EnterKey) ScanListDblClick();
}

void TMain::ScanCutMenuClick() {
    if (!ScanRoot || ScanRoot->IsLocked()) return;
    delete ScanClip;
    ScanClip = nullptr;
    ScanRoot->Lock();
    const int i = ScanList->currentRow();
    ScanClip = i >= 0 ? ScanRoot->GetChild(i) : nullptr;
    if (ScanClip) {
        const int selection = i == 0 ? 0 : i - 1;
        delete ScanList->takeItem(i);
        ScanList->setCurrentRow(selection);
        ScanClip->Unlink();
        ScanPasteMenu->setEnabled(true);
        ScanList->viewport()->update();
    }
    ScanRoot->Unlock();
}

void TMain::ScanPasteMenuClick() {
    if (!ScanClip || !ScanRoot || ScanRoot->IsLocked()) return;
    if (!ScanRoot->Add(ScanClip)) return; // the channel stays held
    ScanClip = nullptr;
    RebuildScanList();
    ScanList->setCurrentRow(ScanList->count() - 1);
    ScanPasteMenu->setEnabled(false);
}

void TMain::ScanMuteMenuClick() {
    ScanMuteMenu->trigger();
}

void TMain::ScanClearMenuClick() {
    if (!ScanRoot || ScanRoot->IsLocked()) return;
    ScanRoot->Lock();
    ScanRoot->FreeChildren();
    ScanList->clear();
    ScanRoot->Unlock();
}
