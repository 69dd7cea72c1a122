#pragma once
// ChartsWindow "Графики": the output, the rejects and the pay of a period at a glance, one chart
// a tab, each figure the one the reports and timesheets print; a chart is saved as PNG or PDF
// and printed.
#include "charts_store.h"
#include "role.h"

#include <QDialog>
#include <array>

class ChangedElsewhereLine;
struct ChangeNotice;
class DataModule;
class QButtonGroup;
class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QTabWidget;

class ChartsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ChartsWindow(DataModule& dm, QWidget* parent = nullptr);
    ~ChartsWindow() override;

    // The tabs in their order.
    enum class Tab { Output = 0, Rejects = 1, Pay = 2, WorkerMonth = 3 };

    // The menu's "Графики": the period reset to the previous month of today, the charts read,
    // the window shown modally.
    void openCharts();
    // "с" the first day of the month before `today`, "по" the first day of `today`'s month, as
    // in the summary reports.
    void resetPeriod(const QDate& today);
    // Foremen and warehouse see the production charts only (output and rejects), the
    // warehouse those of finished products.
    void applyRole(Role role);
    bool mayShow(Tab tab) const;

    // The kind of production: 0 all, 1 finished products, 2 blanks.
    int kind() const;
    void setKind(int kind);
    // The month of the pay charts: the month in which the period begins.
    TimesheetMonth payMonth() const;

    // Reads the charts again (F5, the period, the kind): the current tab now, the others when
    // they are shown.
    void refresh();
    // Shows a tab, reading its chart when it is not up to date.
    void showTab(Tab tab);
    // The worker of "Месяц рабочего" by the id, as choosing him in workerBox does.
    bool chooseWorker(int workerId);
    // The pay statement ("Листок") of the worker of bar `index` in the pay chart, previewed.
    void openStatement(int index);
    // The current tab's chart written whole into a file; false, with nothing written, on failure.
    bool savePng(const QString& path);
    bool savePdf(const QString& path);
    void saveChart();   // saveButton: asks for the file (PNG or PDF)
    void printChart();  // printButton

    QChartView* view(Tab tab) const { return views_[int(tab)]; }
    QChart* chart(Tab tab) const;

    QGroupBox* kindBox;
    QButtonGroup* kindButtons;
    QDateEdit* fromDate;
    QDateEdit* toDate;
    QTabWidget* chartTabs;
    QComboBox* measureBox;  // the output's amount or hours
    QComboBox* workerBox;   // the worker of "Месяц рабочего"
    QPushButton* saveButton;
    QPushButton* printButton;
    QPushButton* exitButton;
    // Shown when another copy changed data of the charts: F5 reads them again.
    ChangedElsewhereLine* changedLine;

    // What the charts show, as last read.
    OutputFigures output;
    OutputFigures previousOutput;
    RejectsFigures rejects;
    PayFigures pay;
    WorkerMonthFigures workerMonth;

    static QString noDataTitle() { return QStringLiteral("Нет данных за период"); }

private:
    void read(Tab tab);
    QChart* newChart(Tab tab, const QString& title);
    void drawOutput();
    void drawRejects();
    void drawPay();
    void drawWorkerMonth();
    void fillWorkers();
    bool concerns(const ChangeNotice& notice) const;

    DataModule& dm_;
    ChartsStore store_;
    Role role_ = Role::FullRights;
    std::array<QChartView*, 4> views_{};
    std::array<bool, 4> stale_{true, true, true, true};
    QVector<int> workerIds_;  // workerBox's items
};
