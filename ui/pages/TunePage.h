// The Tune page, a front panel: the frequency in large digits that tune one by one, the
// keypad and its frequency input, the step buttons, the modulation, step and switches, the
// recent frequencies and "Add to database", the S-meter and its chart of the last minute.
// Holds the Tune settings (TuneFreq, TuneStep, TuneFlags) that the receiver gets back
// whenever the user tunes from here while another page had it (ENT, the arrows, the digits,
// a tune another page asks for).
#pragma once

#include "ControlSet.h"
#include "PageHost.h"
#include "ReceiverClient.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class FrequencyDigits;
class LevelChart;
class LevelMeter;
class QLineEdit;
class QPushButton;
class UpDownPair;

class TunePage : public QWidget, public ReceiverClient {
    Q_OBJECT
public:
    TunePage(PageHost& host, QWidget* parent);

    // The Tune settings: what the receiver gets back when this page takes it.
    struct TuneSettings {
        int32_t FreqHz = 0, StepHz = 0, Flags = 0;
    };
    TuneSettings Settings() const { return {TuneFreq, TuneStep, TuneFlags}; }
    // The keyboard goes to the frequency entry.
    void FocusEntry();
    // The switches greyed, with a hint, for a receiver that has none.
    void SetSwitchesAvailable(bool available);

    // Start-up, once the receiver has been read.
    void Start(const ReceiverState& state, int32_t maxLevel);
    // ReceiverClient. Enter: the receiver gets the Tune settings back; Shown: the keyboard
    // goes to the entry; Tick: the gauge.
    Origin Tag() const override { return Origin::Tune; }
    void Enter() override;
    void Shown() override;
    void Tick() override { PollLevel(); }
    void ReadSettings(const IniFile&, const ReceiverState& state,
                      const ReceiverLimits& limits) override {
        Start(state, limits.MaxLevel);
    }
    void ApplyTuneSettings();
    // The receiver's state after a request of this page's.
    void TakeState(const ReceiverState& state) override;
    // Tunes to an entry or channel, making this page current (and showing it when asked).
    // The frequency goes in to the receiver's resolution, off the step's grid if so.
    void TuneTo(int32_t freqHz, int32_t stepHz, int32_t flags, bool show);
    // Tunes to a frequency the user chose (typed, or set digit by digit) with the Tune
    // page's step and switches, to the receiver's resolution; stepping stays on the grid.
    void TuneExactly(int32_t freqHz);
    // The search's settings become the Tune settings, shown on this page (which the search
    // keeps working behind until the user tunes from it).
    void TakeSearchSettings(int32_t freqHz, int32_t stepHz, int32_t flags);
    // The display period: the gauge reads the level while this page is shown, and every few
    // seconds the whole status too (the receiver's own dial, or Auto mode, may have moved it).
    void PollLevel();

    // Keyboard tuning: digits, the point and the unit letters typed on this page go into
    // FreqInput as the keypad puts them; Up/Down step once, Page Up/Down ten times, while
    // FreqInput or a watched widget (the frequency display) has the focus; the wheel over a
    // watched widget steps, a burst of it as one move.
    void WatchKeys(QWidget* widget);
    // The recent frequencies tuned from typed entries and other pages' entries and channels,
    // newest first, at most RecentCount, each once.
    static constexpr int RecentCount = 20;
    std::vector<int32_t> RecentFrequencies() const;
    // "Add to database" (Ctrl+D on this page): asks a name for the current frequency, then
    // asks for it to be added (AddToDatabase). Tests replace the question: it returns the
    // name, or an empty string for Cancel.
    std::function<QString(const QString& suggested)> AskName;
    void AddToDatabaseClick();
signals:
    // A step the user chose has been applied (the search range follows it).
    void StepApplied();
    // The user asked for the frequency to be kept in the database's selected folder.
    void AddToDatabase(const QString& name, int32_t freqHz, int32_t stepHz, int32_t flags);

private:
    // The controls; each has an accessible name (its caption), which tests find it by.
    FrequencyDigits* Digits = nullptr; // the front panel's frequency, tuned digit by digit
    QLineEdit* FreqInput = nullptr;
    QPushButton* Tune0Button = nullptr;
    QPushButton* Tune1Button = nullptr;
    QPushButton* Tune2Button = nullptr;
    QPushButton* Tune3Button = nullptr;
    QPushButton* Tune4Button = nullptr;
    QPushButton* Tune5Button = nullptr;
    QPushButton* Tune6Button = nullptr;
    QPushButton* Tune7Button = nullptr;
    QPushButton* Tune8Button = nullptr;
    QPushButton* Tune9Button = nullptr;
    QPushButton* TuneDotButton = nullptr;
    QPushButton* TuneUnitsButton = nullptr;
    QPushButton* TuneClearButton = nullptr;
    QPushButton* TuneEnterButton = nullptr;
    ControlSet* Set = nullptr;
    QComboBox* ModeInput = nullptr;
    QComboBox* StepInput = nullptr;
    QCheckBox* CheckAttn = nullptr;
    QCheckBox* CheckAuto = nullptr;
    QCheckBox* CheckMute = nullptr;
    QCheckBox* CheckSquelch = nullptr;
    LevelMeter* LevelGauge = nullptr; // the S-meter, polled each display period
    LevelChart* Chart = nullptr;      // its last minute
    UpDownPair* UpDown1 = nullptr;
    int32_t TuneFreq = 0, TuneStep = 0, TuneFlags = 0;
    void EnterKeyText(const char* text);
    void Tune0ButtonClick() { EnterKeyText("0"); }
    void Tune1ButtonClick() { EnterKeyText("1"); }
    void Tune2ButtonClick() { EnterKeyText("2"); }
    void Tune3ButtonClick() { EnterKeyText("3"); }
    void Tune4ButtonClick() { EnterKeyText("4"); }
    void Tune5ButtonClick() { EnterKeyText("5"); }
    void Tune6ButtonClick() { EnterKeyText("6"); }
    void Tune7ButtonClick() { EnterKeyText("7"); }
    void Tune8ButtonClick() { EnterKeyText("8"); }
    void Tune9ButtonClick() { EnterKeyText("9"); }
    void TuneDotButtonClick();
    void TuneUnitsButtonClick();
    void TuneClearButtonClick();
    void TuneEnterButtonClick();
    // Enter in FreqInput does what ENT does.
    void FreqInputKeyPress() { TuneEnterButtonClick(); }
    void UpDownChanging(bool* allowChange);
    void UpDown1Click(int button); // UpDownPair::Up or UpDownPair::Down

    // A typed character: true when it went into FreqInput.
    bool TypeKey(const QString& text);
    void SetUnit(char unit);
    // Moves the receiver steps of its own step (negative: down).
    void StepBy(int steps);
    void WheelTurned(int notches);

    void Apply(Origin origin, int32_t freqHz, int32_t stepHz, int32_t flags);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The "Add to database" button and its key, under the settings.
    void BuildPanel(class QBoxLayout* column);
    // The list of recent frequencies with its caption.
    class QLayout* BuildRecent();
    // freqHz to the top of the recent frequencies.
    void Remember(int32_t freqHz);
    class QListWidget* Recent = nullptr;

    PageHost& Host;
    bool LevelAsked = false; // a gauge reading is on its way
    int WheelNotches = 0;    // wheel steps waiting to be sent as one move
    class QTimer* WheelTimer = nullptr;
    std::vector<QWidget*> Watched; // where the step keys and the wheel tune too
    int PollsSinceStatus = 0;
};
