/*
 * Shows the scan list with a level graph per line, holds the user's scan settings, and turns both
 * into the plan the receiver runs. The channels live in the database; the list widget mirrors them
 * row for row, so a row number, a child index and a sample's channel number mean the same line.
 * Changes to the list or the hold and mute controls end in ActivityChanged, after which the window
 * can ask PlanNow again. Samples come back through TakeSample, which records the level in the
 * channel and moves the marks. Painting reads the channels afresh, so a repaint is enough to show
 * new levels and lockouts.
 */
#include "ScanPage.h"

#include "ControlSet.h"
#include "FreqEntry.h"
#include "FreqText.h"
#include "IniFile.h"
#include "Lockouts.h"
#include "Look.h"
#include "ScanListDelegate.h"
#include "Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

constexpr int EnterKey = 13;
constexpr int MarkWidth = 4;  // the sampled line's mark, left of the graph's first column
constexpr int TextInset = 2;  // the text's distance from the line's top edge and the mark
constexpr int GraphInset = 5; // the graph's first column from the line's left edge
// Columns of the line's width the graph leaves free: with GraphInset at 5, five stay empty on
// either side.
constexpr int GraphMargin = 10;
constexpr int GraphGap = 6; // the tallest bar's top is GraphGap - 5 rows below the text row
const QColor OddLineColour{128, 255, 128};
const QColor MarkColour{220, 0, 0};
const QColor HoldColour{255, 160, 0};

// Enter in the list tunes, as a double-click does; every other key goes to the list. Any key
// or click ends a hold on a signal first.
class EnterFilter : public QObject {
public:
    EnterFilter(ScanPage* page, QObject* parent) : QObject(parent), Page(page) {}
    // Sits on both the list and its viewport, since keys arrive at the first and mouse presses at
    // the second. A click returns false and so still selects its line; Enter returns true, so the
    // list does not act on it a second time.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) Page->ResumeHold();
        if (event->type() != QEvent::KeyPress) return false;
        Page->ResumeHold();
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key, Key_Enter the one on the number pad.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        Page->ScanListKeyPress(EnterKey);
        return true;
    }

private:
    ScanPage* Page;
};

} // namespace

ScanPage::ScanPage(PageHost& host, FrequencyDatabase& database, QWidget* parent)
    : QWidget(parent), Host(host), Db(database) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ScanList = new QListWidget(this);
    ScanList->setUniformItemSizes(true);
    ScanList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // lines fit the width
    ScanList->setSelectionMode(QAbstractItemView::SingleSelection);
    ScanList->setFont(MonoFamily()); // the size is the application's
    ScanList->setToolTip(tr("Scanned frequencies"));
    // The delegate calls back for height and painting, so the widget's items hold no more than a
    // name and the drawing is done from the channels.
    ScanList->setItemDelegate(new ScanListDelegate(
        &ScanPage::LineHeight,
        [this](QPainter& p, int index, const QRect& r, bool focused) {
            ScanListDrawItem(p, index, r, focused);
        },
        ScanList));
    auto* filter = new EnterFilter(this, ScanList);
    ScanList->installEventFilter(filter);
    ScanList->viewport()->installEventFilter(filter);
    // The order sets the layout: the bar of hold controls is added before the list and so stands
    // above it.
    BuildHoldControls(column);
    column->addWidget(ScanList);
    // Must run before the table below is filled, which copies the ScanMenu pointer that is created
    // here.
    BuildMenu();
    const struct {
        QWidget* Control;
        const char* Name;
    } names[] = {{ScanList, "Scanned frequencies"},    {ScanMenu, "Scan list menu"},
                 {HoldBox, "Hold on signal"},          {HoldThreshold, "Hold threshold"},
                 {HoldThresholdDisplay, "Hold level"}, {ResumeInput, "Resume after"}};
    for (const auto& n : names)
        n.Control->setAccessibleName(tr(n.Name));
}

// column must be a QVBoxLayout, as the cast near the end relies on it. Values are set before the
// signals are connected, so building the page does not call ActivityChanged.
void ScanPage::BuildHoldControls(QLayout* column) {
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    ScanButton = new QPushButton(tr("Scan"), this);
    ScanButton->setToolTip(tr("Start or stop scanning the list"));
    ScanButton->setAccessibleName(tr("Scan/Stop"));
    ScanButton->setAutoDefault(false);
    connect(ScanButton, &QPushButton::clicked, this, &ScanPage::ScanButtonClick);
    bar->addWidget(ScanButton);
    HoldBox = new QCheckBox(tr("Hold on signal"), this);
    HoldBox->setToolTip(tr("Stay on a channel while its level is at the threshold; "
                           "a key or a click on the list goes on"));
    HoldThresholdDisplay = new QLabel(this);
    HoldThreshold = new QScrollBar(Qt::Horizontal, this);
    // The slider runs one above the receiver's levels, as the stored samples do; Plan takes the
    // one off again. ReadSettings sets the range anew once the real maximum is known.
    HoldThreshold->setRange(Limit::MinHunt, LevelsPlusOne);
    HoldThreshold->setValue(LevelsPlusOne / 2);
    HoldThreshold->setToolTip(tr("Signal level the scan holds at"));
    HoldThreshold->setFocusPolicy(Qt::StrongFocus); // reached by Tab, moved by the arrows
    ResumeInput = new QSpinBox(this);
    ResumeInput->setRange(0, Limit::MaxResumeDelayS);
    ResumeInput->setSuffix(QStringLiteral(" s"));
    ResumeInput->setValue(Default::ResumeDelayS);
    ResumeInput->setToolTip(tr("Go on this long after the signal is gone"));
    bar->addWidget(HoldBox);
    bar->addWidget(HoldThresholdDisplay);
    bar->addWidget(HoldThreshold, 1);
    bar->addWidget(new QLabel(tr("Resume after"), this));
    bar->addWidget(ResumeInput);
    static_cast<QVBoxLayout*>(column)->addLayout(bar);
    // The slider's signal is not connected yet, so the label gets its first text by hand.
    UpdateHoldLabel();
    connect(HoldBox, &QCheckBox::toggled, this, [this] { Host.ActivityChanged(); });
    connect(HoldThreshold, &QScrollBar::valueChanged, this, [this] {
        UpdateHoldLabel();
        Host.ActivityChanged();
    });
    connect(ResumeInput, &QSpinBox::valueChanged, this, [this] { Host.ActivityChanged(); });
}

// Shows the slider as a share of LevelsPlusOne, rounded down: 32 of 64 gives "at 50%".
void ScanPage::UpdateHoldLabel() {
    HoldThresholdDisplay->setText(tr("at %1%").arg(HoldThreshold->value() * 100 / LevelsPlusOne));
}

ScanPage::~ScanPage() = default;

void ScanPage::BuildMenu() {
    ScanMenu = new QMenu(ScanList);
    // bound: the key works while the list has the focus; otherwise it is the window's menu
    // bar's, which brings it here, and the popup only shows it.
    auto item = [&](const char* caption, const char* hint, QKeySequence keys, bool bound) {
        // The captions are UTF-8 ("Lockouts…").
        QAction* a = ScanMenu->addAction(tr(caption));
        if (hint) a->setStatusTip(tr(hint));
        a->setShortcut(keys);
        // Together with addAction on the list, this lets a bound key work while the list or a
        // child of it has the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (bound) ScanList->addAction(a);
        return a;
    };
    ScanCutMenu = item("Cut", "Cut entry", QKeySequence::Cut, false);
    ScanPasteMenu = item("Paste", "Paste cut entry", QKeySequence::Paste, false);
    ScanMuteMenu = item("Mute", nullptr, QKeySequence(Qt::CTRL | Qt::Key_M), true);
    ScanMuteMenu->setCheckable(true); // triggering it toggles the check mark
    ScanClearMenu = item("Clear", nullptr, QKeySequence(), true);
    ScanMenu->addSeparator();
    ScanLockMenu = item("Lock out", "Skip this channel when scanning",
                        QKeySequence(Qt::CTRL | Qt::Key_L), false);
    ScanLockoutsMenu = item("Lockouts…", "The locked-out frequencies", QKeySequence(), true);
    // The lock entry's caption and state depend on the current line, so they are worked out each
    // time the popup opens.
    connect(ScanMenu, &QMenu::aboutToShow, this, [this] {
        const FreqEntry* c = Root() ? Root()->GetChild(ScanList->currentRow()) : nullptr;
        ScanLockMenu->setEnabled(c != nullptr);
        ScanLockMenu->setText(c && IsLocked(*c) ? tr("Unlock") : tr("Lock out"));
    });
    connect(ScanLockMenu, &QAction::triggered, this, &ScanPage::ScanLockMenuClick);
    connect(ScanLockoutsMenu, &QAction::triggered, this, &ScanPage::LockoutsWanted);
    ScanList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, so the viewport does the mapping to the screen.
    connect(ScanList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ScanMenu->popup(ScanList->viewport()->mapToGlobal(at)); });
    connect(ScanCutMenu, &QAction::triggered, this, &ScanPage::ScanCutMenuClick);
    connect(ScanPasteMenu, &QAction::triggered, this, &ScanPage::ScanPasteMenuClick);
    connect(ScanClearMenu, &QAction::triggered, this, &ScanPage::ScanClearMenuClick);
    // Connected to toggled, not triggered, so that a change of the check mark from code is
    // reported too.
    connect(ScanMuteMenu, &QAction::toggled, this, [this] { Host.ActivityChanged(); });
    connect(ScanList, &QListWidget::doubleClicked, this, &ScanPage::ScanListDblClick);
}

// maxLevel must be taken over first: the slider's range, its default and the percentages all
// derive from LevelsPlusOne.
void ScanPage::ReadSettings(const IniFile& ini, int32_t maxLevel) {
    LevelsPlusOne = maxLevel + 1;
    ScanPasteMenu->setEnabled(false);
    ScanMuteMenu->setChecked(ini.ReadBool(Key::ScanMute, Default::ScanMute));
    // Keeps the three controls from reporting each restored value as a change by the user. The
    // label's update is blocked with them, hence the call at the end.
    QSignalBlocker quiet(HoldBox), still(HoldThreshold), calm(ResumeInput);
    HoldBox->setChecked(ini.ReadBool(Key::ScanHold, Default::ScanHold));
    // The range goes before the value, because setValue clamps to the range in force at that
    // moment.
    HoldThreshold->setRange(Limit::MinHunt, LevelsPlusOne);
    HoldThreshold->setValue(ini.ReadInt(Key::ScanHoldLevel, LevelsPlusOne / 2));
    ResumeInput->setValue(ini.ReadInt(Key::ScanResume, Default::ResumeDelayS));
    UpdateHoldLabel();
}

void ScanPage::WriteSettings(IniFile& ini) const {
    ini.WriteBool(Key::ScanMute, ScanMuteMenu->isChecked());
    ini.WriteBool(Key::ScanHold, HoldBox->isChecked());
    // Saves the slider's own value, one above the level Plan passes on; ReadSettings puts it back
    // unchanged if the range still allows it.
    ini.WriteInt(Key::ScanHoldLevel, HoldThreshold->value());
    ini.WriteInt(Key::ScanResume, ResumeInput->value());
}

// Goes by the channel's lower frequency alone, so two channels on the same frequency are locked
// and unlocked together.
bool ScanPage::IsLocked(const FreqEntry& channel) const {
    return Db.LockedOut().Contains(channel.GetMinFreq());
}

// Lock state is looked up while painting, so there is nothing to copy here.
void ScanPage::ShowLockouts() {
    ScanList->viewport()->update();
}

// A scan still switched on that does not run (it ran when the receiver was disconnected)
// goes on.
void ScanPage::Shown() {
    ScanList->setFocus();
    // When the receiver already works for the scan, showing the page leaves it undisturbed.
    if (Scanning && Host.CurrentOrigin() != Origin::Scan) Host.TakeFor(PageId::Scan);
}

// ScanPos is left as it is, so the next start goes on from the channel reached.
void ScanPage::Replaced() {
    SetScanning(false);
}

// Keeps the flag and the button's caption in step. It does not tell the window; StartScan and
// ScanButtonClick do that themselves afterwards.
void ScanPage::SetScanning(bool on) {
    Scanning = on;
    ScanButton->setText(on ? tr("Stop") : tr("Scan"));
}

void ScanPage::StartScan() {
    // Checked before the flag is set, otherwise the button would read Stop with no receiver to
    // scan with.
    if (!Host.IsConnected()) return;
    if (!Root() || !Root()->GetFirstChild()) {
        Host.ShowProblem(tr("The scan list is empty: add channels with Scan on the Freqs page."));
        return;
    }
    // Must come before TakeFor: while Scanning is off, PlanNow yields an empty plan.
    SetScanning(true);
    Host.TakeFor(PageId::Scan);
}

// Stopped, the receiver stays on the channel it was on.
void ScanPage::ScanButtonClick() {
    if (Host.Ignoring()) return;
    if (!Scanning) {
        StartScan();
        return;
    }
    SetScanning(false);
    Host.ActivityChanged();
}

// Names what was added if that is known, for example "Scanning Air, Marine", and otherwise counts
// the lines.
QString ScanPage::Doing() const {
    if (!Scanning || ScanList->count() == 0) return {};
    if (!Sources.isEmpty()) return tr("Scanning %1").arg(Sources.join(QStringLiteral(", ")));
    const int n = ScanList->count();
    return n == 1 ? tr("Scanning 1 channel") : tr("Scanning %1 channels").arg(n);
}

// An empty ActivityPlan holds monostate, which means that nothing is to run.
ActivityPlan ScanPage::PlanNow() const {
    ScanPlan plan;
    if (Plan(plan)) return plan;
    return {};
}

// Returns false, with plan untouched, when the scan is off or the list is empty.
bool ScanPage::Plan(ScanPlan& plan) const {
    if (!Scanning || !Root() || !Root()->GetFirstChild()) return false;
    plan.Channels.clear();
    // Locked channels go in too, marked as such. Leaving them out would shift the numbers, and
    // TakeSample uses a sample's channel number as the row in the full list.
    for (const FreqEntry* c = Root()->GetFirstChild(); c; c = c->GetNext())
        plan.Channels.push_back({c->GetMinFreq(), c->GetStep(), c->GetFlags(), IsLocked(*c)});
    plan.Mute = ScanMuteMenu->isChecked();
    plan.Position = ScanPos;
    // The slider is one above the level scale: a value of 33 holds at level 32. With the box off,
    // Hold keeps its default.
    if (HoldBox->isChecked())
        plan.Hold = {HoldThreshold->value() - 1, std::chrono::seconds(ResumeInput->value())};
    return true;
}

namespace {

// Drops the oldest sample, moves the rest one place down and puts the new one last, so the newest
// is at LevelCount - 1, where LineText and DrawHistory expect it.
void Record(FreqEntry& channel, int32_t value) {
    int32_t* levels = channel.MakeLevels();
    std::memmove(levels, levels + 1, (LevelCount - 1) * sizeof(int32_t));
    levels[LevelCount - 1] = value;
}

} // namespace

// Advances one channel and records a turn without a level there. Past the last line it wraps: with
// three channels, position 2 becomes 3, finds no child and goes to 0.
void ScanPage::MarkGap() {
    if (!Root() || !Root()->GetFirstChild()) return;
    FreqEntry* channel = Root()->GetChild(++ScanPos);
    if (!channel) {
        ScanPos = 0;
        channel = Root()->GetFirstChild();
    }
    Record(*channel, NoLevelSample);
}

// A sample whose channel number no longer finds a line is dropped. Otherwise level, position and
// hold state are kept even when the page is hidden; just the repaint is skipped then.
void ScanPage::TakeSample(const Sample& sample) {
    FreqEntry* channel = Root() ? Root()->GetChild(sample.Channel) : nullptr;
    if (!channel) return;
    // Remembered before SampledPos moves, so the old line can be repainted without its mark. It
    // may be -1, which UpdateLine ignores.
    const int32_t marked = SampledPos;
    ScanPos = SampledPos = sample.Channel;
    HeldPos = sample.Holding ? sample.Channel : -1;
    // Stored one higher, so that level 0 becomes 1 and differs from a failed reading: -1 becomes
    // 0, which LineText passes over.
    Record(*channel, sample.Level + 1);
    // The level as the line shows it; a turn without a reading tells none.
    const QString where = (sample.Holding ? tr("Holding #%1 (%2)") : tr("Scanning #%1 (%2)"))
                              .arg(ScanPos + 1)
                              .arg(QString::fromStdString(channel->GetName()));
    // The two-argument arg fills both places at once, so a "%2" inside a channel's name is not
    // taken for a placeholder.
    Host.ShowProgress(sample.Level < 0
                          ? where
                          : tr("%1 · level %2 %")
                                .arg(where, QString::number(sample.Level * 100 / LevelsPlusOne)));
    if (Host.ShownPage() != PageId::Scan) return;
    // The line that had the mark loses it; this one gets it, its new level and graph.
    UpdateLine(marked);
    UpdateLine(SampledPos);
}

// Repaints one line rather than the list; an index outside the list, such as -1, finds no item and
// does nothing.
void ScanPage::UpdateLine(int index) {
    if (const QListWidgetItem* item = ScanList->item(index))
        ScanList->viewport()->update(ScanList->visualItemRect(item));
}

// Brings the rows back in line with the database after channels were added. The old mark may now
// point at another channel, so it is dropped until the next sample.
void ScanPage::RebuildScanList() {
    SampledPos = -1;
    ScanList->clear();
    if (Root())
        for (FreqEntry* c = Root()->GetFirstChild(); c; c = c->GetNext())
            ScanList->addItem(QString::fromStdString(c->GetName()));
    Host.ActivityChanged();
}

void ScanPage::AddToScanList(const FreqEntry* entry) {
    if (!entry) return;
    // Asked before the database adds the entry, as afterwards the list would no longer look empty
    // and names from an earlier list would stay.
    if (!Root() || !Root()->GetFirstChild()) Sources.clear();
    const QString name = QString::fromStdString(entry->GetName());
    if (!Sources.contains(name)) Sources << name;
    Db.AddToScanList(*entry);
    RebuildScanList();
}

// Twice the inset, text and gap: a font 16 rows high gives 2 * (2 + 16 + 6) = 48.
int ScanPage::LineHeight(const QFontMetrics& metrics) {
    // The tallest bar's top is 5 rows above the line's middle.
    return 2 * (TextInset + metrics.height() + GraphGap);
}

ScanLineText ScanPage::LineText(int index) const {
    const FreqEntry* channel = Root() ? Root()->GetChild(index) : nullptr;
    if (!channel) return {};
    ScanLineText line;
    // The name is padded to 30 characters so that the columns line up in the fixed-width font; a
    // longer one is not cut here and pushes the rest to the right.
    line.Caption = QString::asprintf("%-30s %12s [%s]", channel->GetName().c_str(),
                                     FreqToText(channel->GetMinFreq()).c_str(),
                                     ModulationOf(channel->GetFlags()));
    // The newest sample with a level: turns without one (a gap, a failed reading) leave the
    // level last read standing.
    if (const int32_t* levels = channel->GetLevels()) {
        // With samples ending in 33, 0 and LevelsPlusOne at 64, the 0 is skipped and 33 shows as
        // 32 * 100 / 64 = 50%. With no level at all the text stays empty.
        int k = LevelCount - 1;
        while (k >= 0 && levels[k] <= 0)
            --k;
        if (k >= 0) line.Level = QString::asprintf("%d%%", (levels[k] - 1) * 100 / LevelsPlusOne);
    }
    line.Sampled = index == SampledPos;
    line.Locked = IsLocked(*channel);
    line.Holding = index == HeldPos;
    if (line.Holding) line.Level = tr("HOLD ") + line.Level;
    return line;
}

// Paints from back to front: background, mark, text, graph. The background is filled even when the
// row has no channel, so nothing stale stays visible.
void ScanPage::ScanListDrawItem(QPainter& canvas, int index, const QRect& rect, bool focused) {
    const QPalette& pal = ScanList->palette();
    const QColor background = focused     ? pal.color(QPalette::Highlight)
                              : index % 2 ? OddLineColour
                                          : QColor(Qt::white);
    const QColor grey = pal.color(QPalette::Disabled, QPalette::WindowText);
    canvas.fillRect(rect, background);
    const FreqEntry* channel = Root() ? Root()->GetChild(index) : nullptr;
    if (!channel) return;
    const ScanLineText line = LineText(index);
    // Grey for a locked channel goes before the highlight colour, so a lockout can be told on the
    // chosen line too.
    const QColor text = line.Locked ? grey
                        : focused   ? pal.color(QPalette::HighlightedText)
                                    : pal.color(QPalette::WindowText);
    if (line.Sampled || line.Holding)
        canvas.fillRect(rect.left(), rect.top(), MarkWidth, rect.height(),
                        line.Holding ? HoldColour : MarkColour);

    // One text row: the caption from the left, the level at the right end, above the
    // graph's newest samples; the caption gives way where the line is narrow.
    const QFontMetrics metrics(ScanList->font());
    const QRect row(rect.left() + MarkWidth + TextInset, rect.top() + TextInset,
                    rect.width() - MarkWidth - 2 * TextInset, metrics.height());
    // Measured from the widest plain percentage, not the current one, so the caption's cut does
    // not shift as the level changes.
    const int levelWidth = metrics.horizontalAdvance(QStringLiteral(" 100%"));
    canvas.setPen(text);
    canvas.setFont(ScanList->font());
    canvas.drawText(row, Qt::AlignLeft | Qt::AlignTop,
                    metrics.elidedText(line.Caption, Qt::ElideRight, row.width() - levelWidth));
    canvas.drawText(row, Qt::AlignRight | Qt::AlignTop, line.Level);

    DrawHistory(canvas, channel->GetLevels(), rect, text.rgb(), grey.rgb());
}

// The graph goes into a transparent picture drawn over the text in one call: as exact as
// a line per column, and cheap enough for a list repainted once per pass.
void ScanPage::DrawHistory(QPainter& canvas, const int32_t* levels, const QRect& line, QRgb text,
                           QRgb grey) {
    const int n = line.width() - GraphMargin;
    const int h = line.height();
    if (n <= 0 || h <= 0) return;
    const int base = h - h / 4; // rows counted from the line's top
    // The pens come from QColor::rgb and are fully opaque, so they can be written unchanged into a
    // premultiplied picture.
    QImage graph(n, h, QImage::Format_ARGB32_Premultiplied);
    graph.fill(Qt::transparent);
    uchar* bits = graph.bits();
    const qsizetype stride = graph.bytesPerLine();
    // Fills rows from up to but not including to, clipped to the picture, since the pixels are
    // written straight into its memory.
    auto column = [&](int i, int from, int to, QRgb colour) {
        for (int y = std::max(from, 0); y < std::min(to, h); ++y)
            reinterpret_cast<QRgb*>(bits + y * stride)[i] = colour;
    };
    for (int i = 0; i < n; ++i) {
        // The last column shows the newest sample. If the line is wider than the history, k is
        // negative on the left and those columns count as having no sample.
        const int k = LevelCount - n + i;
        int s = k >= 0 && levels ? levels[k] : NoLevelSample;
        const QRgb pen = s < 0 ? grey : text;
        if (s < 0) s = 0;
        if (s != 0) {
            // At h = 48 the base is 36; a full-scale sample gives e = 48 / 2 + 1 = 25 and fills
            // rows 19 to 44. With 16 rows of text ending at row 17, one row stays free between
            // them.
            const int e = (h * s / LevelsPlusOne) / 2 + 1;
            column(i, base - 5 - e / 2, base - 3 + e / 2, pen); // the end point excluded
        } else if (i % 2 == 1) {
            // Columns without a level get a dot in every second column, which makes a dotted base
            // line.
            column(i, base - 4, base - 3, pen);
        }
    }
    canvas.drawImage(line.left() + GraphInset, line.top(), graph);
}

// Shared by the double-click and Enter. It asks for the tuning by signal and does not touch the
// receiver itself.
void ScanPage::ScanListDblClick() {
    if (Host.Ignoring() || !Root()) return;
    const int row = ScanList->currentRow();
    const FreqEntry* channel = row >= 0 ? Root()->GetChild(row) : nullptr;
    if (channel) emit TuneRequested(channel->GetMinFreq(), channel->GetStep(), channel->GetFlags());
}

void ScanPage::ScanListKeyPress(int key) {
    if (key == EnterKey) ScanListDblClick();
}

void ScanPage::ScanCutMenuClick() {
    const int i = ScanList->currentRow();
    if (!Db.CutScanChannel(i)) return; // with no line chosen, only the held one goes
    // The line above the cut one is chosen next, so cutting row 3 selects row 2; cutting the first
    // selects the new first.
    const int selection = i == 0 ? 0 : i - 1;
    SampledPos = -1; // the lines after the cut one move up
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete ScanList->takeItem(i);
    ScanList->setCurrentRow(selection);
    ScanPasteMenu->setEnabled(true);
    // The rows below changed between odd and even, so their background colours change as well.
    ScanList->viewport()->update();
    Host.ActivityChanged();
}

void ScanPage::ScanPasteMenuClick() {
    if (!Db.PasteScanChannel()) return; // the channel stays held
    // Also tells the window of the changed list, so no separate ActivityChanged is needed here.
    RebuildScanList();
    ScanList->setCurrentRow(ScanList->count() - 1);
    // One cut allows one paste; the next cut enables the entry again.
    ScanPasteMenu->setEnabled(false);
}

void ScanPage::ScanLockMenuClick() {
    const FreqEntry* c = Root() ? Root()->GetChild(ScanList->currentRow()) : nullptr;
    Lockouts* list = &Db.LockedOut();
    if (!c) return;
    const int32_t hz = c->GetMinFreq();
    // A lockout is a range; a single channel makes one whose two ends are equal. The window is
    // told just when the list really changed.
    const bool changed = IsLocked(*c) ? list->RemoveAt(hz) : list->Add({hz, hz, c->GetName()});
    if (changed) Host.LockoutsChanged();
}

void ScanPage::ResumeHold() {
    if (HeldPos < 0 || Host.Ignoring()) return;
    // Cleared at once, so further keys or clicks do not send Resume again before a new sample
    // reports a hold.
    HeldPos = -1;
    Host.Engine().Resume();
    ScanList->viewport()->update();
}

void ScanPage::ScanMuteMenuClick() {
    // Triggering flips the check mark as a click on the entry would, and the toggled signal then
    // tells the window.
    ScanMuteMenu->trigger();
}

void ScanPage::ScanClearMenuClick() {
    Db.ClearScanList();
    Sources.clear();
    SampledPos = -1;
    ScanList->clear();
    // Scanning stays switched on, but Plan finds no channel and gives nothing to run. Adding
    // channels later reports a change again, and the scan can go on.
    Host.ActivityChanged();
}

// Gives the window the page's own action for an Edit command, or null for those this page does not
// offer. The actions belong to the menu, so the caller must not delete them.
QAction* ScanPage::CommandAction(PageCommand command) const {
    switch (command) {
    case PageCommand::Cut:
        return ScanCutMenu;
    case PageCommand::Paste:
        return ScanPasteMenu;
    case PageCommand::LockOut:
        return ScanLockMenu;
    default:
        return nullptr;
    }
}

void ScanPage::ClickScan() {
    // Goes through the button rather than the handler, so a disabled button blocks this way too.
    ScanButton->click();
}

// During a hold this moves the scan on and leaves the setting alone; otherwise it flips the hold
// box, whose signal reports the change.
void ScanPage::HoldOrResume() {
    if (HeldPos >= 0)
        ResumeHold();
    else
        HoldBox->click();
}
