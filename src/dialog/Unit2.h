#pragma once

// TForm2, the settings dialog: the settings are copied into the controls, the
// dialog is shown modally and the controls are handed back once it has closed.
// Bold, shadow, stay-on-top and the picture act at once. The group
// "特定日イベント" edits the event list Day2 and saves it after every change;
// its third button downloads the holiday list.

#include "ColorPicker.h"
#include "FilePlaces.h"
#include "HolidayDownload.h"
#include "ListFile.h"
#include "Platform.h"
#include "Settings.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace perchlet {

// What the dialog works on, given by whoever shows it.
struct SettingsDialogLink
{
    Platform &platform;
    FilePlaces files;
    // The settings as they are now.
    std::function<SettingsValues()> settings;
    // A control that acts at once changes some of them.
    std::function<void(const std::function<void(SettingsValues &)> &)> changeSettings;
    // The dialog closed: every value of the controls handed back.
    std::function<void(const SettingsValues &)> takeSettings;
    // The event list Day2 it edits; null once it is no longer in use.
    std::function<DayList *()> eventList;
};

class TForm2 : public QDialog
{
    Q_OBJECT

public:
    // Created hidden; first shown centred on the screen of its parent, or of
    // the window it stands over when it has no parent widget.
    explicit TForm2(SettingsDialogLink link, QWidget *parent = nullptr);
    ~TForm2() override;

    // Copies the settings into the controls, shows the dialog modally and,
    // however it was closed, hands the controls back.
    void SetMenuClick();

    // Fills ComboDriveBox with the local drives, rebuilt on every opening.
    void GetDrive();

    // Immediate check boxes.
    void BoldCheckChange();
    void ShadowCheckChange();
    void TopCheckChange();
    // Writes or removes the log-in autostart entry at once.
    void AutoStartCheckChange();

    // The picture button: a confirmed file becomes GazouFile at once.
    void SelectFileBtnClick();
    void ExitBtnClick();

    // Event editor.
    void FormShow();
    void Calendar1DateSelected();
    int FindEvent(const std::string &key);
    void AddBtnClick();
    void ResetBtnClick();

    // Holiday download.
    void GetHBtnClick();
    void GetHoliday();

    // Position in Day2 of the picked date's line, -1 when it has none.
    int index = -1;

    // Where the holiday list comes from; the real server unless changed.
    HolidayDownloadOptions holidayDownloadOptions;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The controls, each also found by its object name.
    QGroupBox *GroupBox3 = nullptr;
    QCheckBox *ShowTaskCheck = nullptr;
    QCheckBox *TopCheck = nullptr;
    QCheckBox *AutoStartCheck = nullptr;
    QLabel *Label3 = nullptr;
    QDoubleSpinBox *OpSpin = nullptr;
    QLabel *Label2 = nullptr;
    QSpinBox *SpinBox1 = nullptr;

    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *GraCheck = nullptr;
    QComboBox *DirectionBox1 = nullptr;
    ColorPicker *ComboColorBox1 = nullptr;
    ColorPicker *ComboColorBox2 = nullptr;
    QCheckBox *GazouCheck = nullptr;
    QPushButton *SelectFileBtn = nullptr;

    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label1 = nullptr;
    ColorPicker *FontColorBox1 = nullptr;
    QCheckBox *BoldCheck = nullptr;
    QCheckBox *ShadowCheck = nullptr;

    QGroupBox *GroupBox4 = nullptr;
    QComboBox *ComboDriveBox = nullptr;

    QGroupBox *GroupBox5 = nullptr;
    QCalendarWidget *Calendar1 = nullptr;
    QPushButton *GetHBtn = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *ResetBtn = nullptr;

    QPushButton *ExitBtn = nullptr;
    QLabel *Label4 = nullptr;

    void buildControls();
    void saveEventList();

    SettingsDialogLink link_;
    bool placed_ = false;
    // Whether the user changed OpSpin since the dialog opened: only then does
    // its value, rounded to one decimal, replace the plate's opacity.
    bool opacityEdited_ = false;
    // The picked date as an event line stores it: with "/" as the holiday
    // list writes dates, whatever the locale shows in Label5.
    std::string pickedDayKey_;
};

// The interval in whole seconds, rounded to the nearest with halves to the
// even neighbour (2500 ms gives 2, 3500 ms gives 4).
int intervalSeconds(int milliseconds);

} // namespace perchlet
