#include "Unit2.h"

#include "AtomicFile.h"
#include "AutoStart.h"
#include "DayKey.h"
#include "ErrorReport.h"
#include "SpecialDays.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QWindow>

#include <limits>

namespace perchlet {

namespace {

// The running program's path as the system writes its own (backslashes on
// Windows): what the start-at-log-in entry names.
std::string thisProgram()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString();
}

constexpr int ClientWidth = 456;
constexpr int ClientHeight = 562;
constexpr QSize DefaultButtonSize{80, 22};
constexpr QSize DefaultLabelSize{120, 17};

// One Fusion style for every settings dialog of the run; the application
// owns it, so it outlives every widget drawn with it.
QStyle *dialogStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create("Fusion");
        if (style)
            style->setParent(QCoreApplication::instance());
    }
    return style;
}

// A compact font, group boxes with a thin rounded frame and the title on it,
// and check boxes with their text close to the box, so the Japanese captions
// fit their controls; the rest is Fusion's own look.
constexpr const char *DialogStyleSheet = R"(
* {
    font-size: 11px;
}
QGroupBox {
    border: 1px solid #b8bec8;
    border-radius: 4px;
    margin-top: 7px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0 3px;
}
QPushButton {
    padding: 2px 4px;
}
QCheckBox {
    spacing: 3px;
}
)";

template <class Control>
Control *place(QWidget *parent, const char *name, QPoint position, QSize size)
{
    auto *control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(QRect(position, size));
    return control;
}

template <class Control>
Control *place(QWidget *parent, const char *name, const QString &text, QPoint position, QSize size)
{
    auto *control = place<Control>(parent, name, position, size);
    control->setText(text);
    return control;
}

QGroupBox *placeGroup(QWidget *parent, const char *name, const QString &title, QPoint position,
                      QSize size)
{
    auto *group = place<QGroupBox>(parent, name, position, size);
    group->setTitle(title);
    return group;
}

QDate toDate(const LocalDateTime &time)
{
    return QDate(time.year, time.month, time.day);
}

LocalDateTime toLocalDateTime(QDate date)
{
    LocalDateTime time;
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    time.dayOfWeek = date.dayOfWeek() % 7;
    return time;
}

// A line break in the text would split the event into two lines of the file;
// a pasted one becomes a blank, so the event stays one line.
std::string singleLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.toStdString();
}

// Keeps the calendar's weekday headers readable: the short day names when
// every one of them fits its column in the calendar's font, the narrow ones
// otherwise (in a wide font, "Wed" is wider than a column of this small
// calendar). Decided again whenever the locale, font, style or the width of
// the days changes.
class WeekdayHeaderFit : public QObject
{
public:
    explicit WeekdayHeaderFit(QCalendarWidget *calendar)
        : QObject(calendar)
        , calendar_(calendar)
        , view_(calendar->findChild<QTableView *>("qt_calendar_calendarview"))
    {
        calendar_->installEventFilter(this);
        if (view_)
            view_->viewport()->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::LocaleChange:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Show:
            fit();
            break;
        case QEvent::Resize:
            if (view_ && watched == view_->viewport())
                fit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void fit()
    {
        if (!view_ || !view_->model())
            return;
        const int columns = view_->model()->columnCount();
        if (columns <= 0)
            return;
        // The stretched columns share the viewport; the item view keeps a
        // margin on either side of a cell's text.
        const int margin =
            2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1);
        const int room = view_->viewport()->width() / columns - margin;
        const QFontMetrics metrics(view_->font());
        const QLocale locale = calendar_->locale();
        bool shortNamesFit = true;
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            if (metrics.horizontalAdvance(locale.dayName(day, QLocale::ShortFormat)) > room)
                shortNamesFit = false;
        }
        const auto format =
            shortNamesFit ? QCalendarWidget::ShortDayNames : QCalendarWidget::SingleLetterDayNames;
        if (calendar_->horizontalHeaderFormat() != format)
            calendar_->setHorizontalHeaderFormat(format);
    }

    QCalendarWidget *calendar_;
    QTableView *view_;
};

} // namespace

int intervalSeconds(int milliseconds)
{
    int seconds = milliseconds / 1000;
    int rest = milliseconds % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    if (rest > 500 || (rest == 500 && seconds % 2 != 0))
        ++seconds;
    return seconds;
}

TForm2::TForm2(SettingsDialogLink link, QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , link_(std::move(link))
{
    setObjectName("Form2");
    setWindowTitle("設定");
    if (QStyle *style = dialogStyle())
        setStyle(style);
    setStyleSheet(DialogStyleSheet);
    setFixedSize(ClientWidth, ClientHeight);
    buildControls();
}

TForm2::~TForm2() = default;

void TForm2::buildControls()
{
    // Window options.
    GroupBox3 = placeGroup(this, "GroupBox3", "Form", {16, 16}, {209, 161});
    ShowTaskCheck =
        place<QCheckBox>(GroupBox3, "ShowTaskCheck", "タスクバーに表示", {16, 32}, {113, 19});
    ShowTaskCheck->setToolTip("再起動が必要です");
    TopCheck = place<QCheckBox>(GroupBox3, "TopCheck", "前面表示", {16, 64}, {73, 19});
    AutoStartCheck =
        place<QCheckBox>(GroupBox3, "AutoStartCheck", "ログイン時に起動", {96, 64}, {113, 19});
    Label3 = place<QLabel>(GroupBox3, "Label3", "透明度", {24, 96}, {57, 17});
    OpSpin = place<QDoubleSpinBox>(GroupBox3, "OpSpin", {96, 96}, {73, 22});
    OpSpin->setDecimals(1);
    OpSpin->setRange(0.1, 1.0);
    OpSpin->setSingleStep(0.1);
    connect(OpSpin, &QDoubleSpinBox::valueChanged, this, [this] { opacityEdited_ = true; });
    Label2 = place<QLabel>(GroupBox3, "Label2", "インターバル", {16, 128}, {73, 17});
    SpinBox1 = place<QSpinBox>(GroupBox3, "SpinBox1", {96, 123}, {73, 22});
    SpinBox1->setRange(1, 5);
    SpinBox1->setSingleStep(1);

    // Background.
    GroupBox1 = placeGroup(this, "GroupBox1", "背景", {232, 16}, {217, 161});
    GraCheck = place<QCheckBox>(GroupBox1, "GraCheck", "グラジエント", {24, 32}, {89, 19});
    DirectionBox1 = place<QComboBox>(GroupBox1, "DirectionBox1", {112, 32}, {81, 22});
    DirectionBox1->addItems({"垂直", "水平", "斜め"});
    ComboColorBox1 = place<ColorPicker>(GroupBox1, "ComboColorBox1", {24, 72}, {81, 22});
    ComboColorBox2 = place<ColorPicker>(GroupBox1, "ComboColorBox2", {120, 72}, {81, 22});
    GazouCheck = place<QCheckBox>(GroupBox1, "GazouCheck", "画像表示", {24, 120}, {89, 19});
    SelectFileBtn =
        place<QPushButton>(GroupBox1, "SelectFileBtn", "画像選択", {120, 120}, DefaultButtonSize);

    // Text.
    GroupBox2 = placeGroup(this, "GroupBox2", "文字", {16, 192}, {209, 97});
    Label1 = place<QLabel>(GroupBox2, "Label1", "文字色", {16, 24}, {41, 17});
    FontColorBox1 = place<ColorPicker>(GroupBox2, "FontColorBox1", {7, 40}, {90, 22});
    BoldCheck = place<QCheckBox>(GroupBox2, "BoldCheck", "ボールド", {119, 25}, {81, 19});
    ShadowCheck = place<QCheckBox>(GroupBox2, "ShadowCheck", "影を付ける", {119, 57}, {97, 19});

    // Watched drive: mount paths are longer than drive letters, so the list
    // takes the whole width of its group and shows each full path as a tip.
    GroupBox4 = placeGroup(this, "GroupBox4", "監視ドライブ", {264, 200}, {137, 73});
    ComboDriveBox = place<QComboBox>(GroupBox4, "ComboDriveBox", {8, 30}, {121, 22});
    connect(ComboDriveBox, &QComboBox::currentIndexChanged, this,
            [this] { ComboDriveBox->setToolTip(ComboDriveBox->currentText()); });

    // Special-day events.
    GroupBox5 = placeGroup(this, "GroupBox5", "特定日イベント", {16, 296}, {417, 193});
    Calendar1 = place<QCalendarWidget>(GroupBox5, "Calendar1", {16, 25}, {180, 160});
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar1->setGridVisible(false);
    new WeekdayHeaderFit(Calendar1);
    GetHBtn = place<QPushButton>(GroupBox5, "GetHBtn", "内閣府から祝日をGet", {224, 27}, {129, 22});
    Label5 = place<QLabel>(GroupBox5, "Label5", {224, 72}, DefaultLabelSize);
    Edit1 = place<QLineEdit>(GroupBox5, "Edit1", {216, 99}, {145, 22});
    // Any text is stored as typed: no limit short of the largest a field holds.
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    AddBtn = place<QPushButton>(GroupBox5, "AddBtn", "追加", {216, 147}, {73, 22});
    ResetBtn = place<QPushButton>(GroupBox5, "ResetBtn", "全削除", {304, 146}, DefaultButtonSize);

    ExitBtn = place<QPushButton>(this, "ExitBtn", "終了", {352, 504}, DefaultButtonSize);
    Label4 = place<QLabel>(this, "Label4", QString("Perchlet ") + PERCHLET_VERSION,
                           {0, ClientHeight - 17}, {ClientWidth, 17});
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4->setContentsMargins(0, 0, 6, 0);

    // The dialog has no default button: Enter in the text field stores nothing.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);

    // Each handler catches at its own boundary: an error is shown by the
    // error report and never unwinds through Qt's signal code.
    const auto handler = [this](void (TForm2::*body)()) {
        return [this, body] { reportErrors([&] { (this->*body)(); }); };
    };
    connect(TopCheck, &QCheckBox::toggled, this, handler(&TForm2::TopCheckChange));
    connect(AutoStartCheck, &QCheckBox::toggled, this, handler(&TForm2::AutoStartCheckChange));
    connect(BoldCheck, &QCheckBox::toggled, this, handler(&TForm2::BoldCheckChange));
    connect(ShadowCheck, &QCheckBox::toggled, this, handler(&TForm2::ShadowCheckChange));
    connect(SelectFileBtn, &QPushButton::clicked, this, handler(&TForm2::SelectFileBtnClick));
    connect(ExitBtn, &QPushButton::clicked, this, handler(&TForm2::ExitBtnClick));
    // A click picks a date even when it is already the selected one.
    connect(Calendar1, &QCalendarWidget::clicked, this, handler(&TForm2::Calendar1DateSelected));
    connect(Calendar1, &QCalendarWidget::selectionChanged, this,
            handler(&TForm2::Calendar1DateSelected));
    connect(AddBtn, &QPushButton::clicked, this, handler(&TForm2::AddBtnClick));
    connect(ResetBtn, &QPushButton::clicked, this, handler(&TForm2::ResetBtnClick));
    connect(GetHBtn, &QPushButton::clicked, this, handler(&TForm2::GetHBtnClick));
}

void TForm2::SetMenuClick()
{
    const SettingsValues shown = link_.settings();

    // The settings into the controls.
    ComboColorBox1->setColor(shown.BC0);
    ComboColorBox2->setColor(shown.BC1);
    FontColorBox1->setColor(shown.FontColor);
    GraCheck->setChecked(shown.isGradient);
    // A direction no item stands for selects none.
    DirectionBox1->setCurrentIndex(
        shown.Direction >= 0 && shown.Direction < DirectionBox1->count() ? shown.Direction : -1);
    SpinBox1->setValue(intervalSeconds(shown.Interval));
    GazouCheck->setChecked(shown.isGazou);
    {
        // Shown with one decimal and within 0.1 to 1.0; the value itself is
        // kept unless the user changes it (0.75 stays 0.75).
        const QSignalBlocker quiet(OpSpin);
        OpSpin->setValue(shown.Opacity);
        opacityEdited_ = false;
    }
    ShowTaskCheck->setChecked(shown.isShowTask);
    // The autostart entry is the setting when it starts this very program;
    // showing it changes nothing.
    {
        const QSignalBlocker quiet(AutoStartCheck);
        AutoStartCheck->setChecked(isAutoStartEnabled(thisProgram()));
    }
    // These three act at once when they change; they take the state the
    // settings already have, so nothing changes.
    TopCheck->setChecked(shown.TopStay);
    BoldCheck->setChecked(shown.Bold);
    ShadowCheck->setChecked(shown.Shadow);
    GetDrive();
    // Mount paths are case-sensitive, so the watched drive itself wins; a
    // drive letter stored in the other case is found as the fallback.
    const QString drive = QString::fromStdString(shown.DriveStr);
    int driveItem = ComboDriveBox->findText(drive, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (driveItem < 0)
        driveItem = ComboDriveBox->findText(drive, Qt::MatchFixedString);
    ComboDriveBox->setCurrentIndex(driveItem);

    exec();

    // However the dialog was closed, the controls are handed back: over the
    // settings as they are now, since the immediate check boxes and the
    // picture button have changed them meanwhile.
    SettingsValues taken = link_.settings();
    taken.FontColor = FontColorBox1->color();
    taken.isGradient = GraCheck->isChecked();
    taken.BC0 = ComboColorBox1->color();
    taken.BC1 = ComboColorBox2->color();
    if (DirectionBox1->currentIndex() >= 0)
        taken.Direction = DirectionBox1->currentIndex();
    taken.Interval = SpinBox1->value() * 1000;
    taken.isGazou = GazouCheck->isChecked();
    if (opacityEdited_)
        taken.Opacity = static_cast<float>(OpSpin->value());
    taken.isShowTask = ShowTaskCheck->isChecked();
    if (!taken.DriveStr.empty() && ComboDriveBox->currentIndex() >= 0)
        taken.DriveStr = ComboDriveBox->currentText().toStdString();
    link_.takeSettings(taken);
}

void TForm2::GetDrive()
{
    ComboDriveBox->clear();
    for (const std::string &drive : link_.platform.localDrives()) {
        const QString path = QString::fromStdString(drive);
        ComboDriveBox->addItem(path);
        ComboDriveBox->setItemData(ComboDriveBox->count() - 1, path, Qt::ToolTipRole);
    }
}

void TForm2::BoldCheckChange()
{
    link_.changeSettings([this](SettingsValues &values) { values.Bold = BoldCheck->isChecked(); });
}

void TForm2::ShadowCheckChange()
{
    link_.changeSettings(
        [this](SettingsValues &values) { values.Shadow = ShadowCheck->isChecked(); });
}

void TForm2::TopCheckChange()
{
    link_.changeSettings(
        [this](SettingsValues &values) { values.TopStay = TopCheck->isChecked(); });
}

void TForm2::AutoStartCheckChange()
{
    const bool enabled = AutoStartCheck->isChecked();
    try {
        setAutoStart(enabled, thisProgram());
    } catch (...) {
        // Nothing changed: the box goes back to what the entry says.
        const QSignalBlocker quiet(AutoStartCheck);
        AutoStartCheck->setChecked(isAutoStartEnabled(thisProgram()));
        throw;
    }
}

void TForm2::SelectFileBtnClick()
{
    QFileDialog OpenDialog1(this);
    OpenDialog1.setObjectName("OpenDialog1");
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
    if (OpenDialog1.exec() != QDialog::Accepted)
        return;
    const QStringList files = OpenDialog1.selectedFiles();
    if (files.isEmpty())
        return;
    // The full path as the system spells it (backslashes on Windows).
    const std::string path =
        QDir::toNativeSeparators(QFileInfo(files.first()).absoluteFilePath()).toStdString();
    link_.changeSettings([&path](SettingsValues &values) { values.GazouFile = path; });
}

void TForm2::ExitBtnClick()
{
    close();
}

void TForm2::setVisible(bool visible)
{
    // Centred on its owner's screen the first time; afterwards the dialog
    // opens where it was left. The owner is the parent widget or the window
    // the dialog stands over.
    if (visible && !placed_) {
        const QWindow *owner = windowHandle() ? windowHandle()->transientParent() : nullptr;
        const QScreen *screen = parentWidget() ? parentWidget()->screen()
                                : owner        ? owner->screen()
                                               : QGuiApplication::primaryScreen();
        if (screen)
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        placed_ = true;
    }
    QDialog::setVisible(visible);
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        reportErrors([this] { FormShow(); });
}

void TForm2::FormShow()
{
    Calendar1->setSelectedDate(toDate(link_.platform.localTime()));
    Calendar1DateSelected();
}

void TForm2::Calendar1DateSelected()
{
    const LocalDateTime picked = toLocalDateTime(Calendar1->selectedDate());
    const std::string key = dayKey(picked, link_.platform.dateSeparator());
    Label5->setText(QString::fromStdString(key));
    pickedDayKey_ = dayKey(picked, "/");
    index = FindEvent(key);
}

int TForm2::FindEvent(const std::string &key)
{
    Edit1->clear();
    const DayList *events = link_.eventList();
    if (!events)
        return -1;
    const std::vector<std::string> &lines = events->lines;
    const int found = findLine(lines, key);
    if (found >= 0)
        Edit1->setText(QString::fromStdString(lineText(lines[found])));
    return found;
}

void TForm2::AddBtnClick()
{
    DayList *events = link_.eventList();
    if (!events)
        return;
    std::vector<std::string> &lines = events->lines;
    std::string line = pickedDayKey_ + "," + singleLine(Edit1->text());
    if (index < 0 || index >= static_cast<int>(lines.size())) {
        // New lines go to the top; the next 追加 for this day replaces it.
        lines.insert(lines.begin(), std::move(line));
        index = 0;
    } else {
        lines[index] = std::move(line);
    }
    saveEventList();
}

void TForm2::ResetBtnClick()
{
    QMessageBox confirmation(QMessageBox::Question, "確認", "全部削除します",
                             QMessageBox::Ok | QMessageBox::Cancel, this);
    confirmation.setObjectName("ResetConfirmation");
    confirmation.setDefaultButton(QMessageBox::Cancel);
    if (confirmation.exec() != QMessageBox::Ok)
        return;
    DayList *events = link_.eventList();
    if (!events)
        return;
    events->lines.clear();
    index = -1;
    saveEventList();
}

// A failed write throws to the handler, which reports it; the change stays
// in Day2 and goes to the file with the next successful save.
void TForm2::saveEventList()
{
    if (DayList *events = link_.eventList())
        writeListFile(link_.files.eventList, *events);
}

void TForm2::GetHBtnClick()
{
    GetHoliday();
}

void TForm2::GetHoliday()
{
    bool succeeded = false;
    {
        QProgressDialog busy(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        busy.setObjectName("HolidayBusy");
        busy.setWindowTitle(windowTitle());
        busy.setLabelText("祝日を取得しています…");
        busy.setCancelButton(nullptr);
        busy.setRange(0, 0);
        busy.setMinimumDuration(0);
        busy.setWindowModality(Qt::WindowModal);
        busy.show();
        succeeded = downloadHolidayList(link_.files.holidayList, holidayDownloadOptions);
    }
    QMessageBox result(QMessageBox::Information, QStringLiteral("Perchlet"),
                       succeeded ? "Getしました" : "失敗しました", QMessageBox::Ok, this);
    result.setObjectName("HolidayResult");
    result.exec();
}

} // namespace perchlet
