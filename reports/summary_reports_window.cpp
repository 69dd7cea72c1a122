/*
 * A modal dialog for the summary reports: the kind and period choices, four buttons that each
 * preview one PeriodReport member, an Excel export of summary_, and a line that appears when
 * another copy changes data inside the period. openReports resets the period and runs the dialog.
 * Each preview or export first points its query at dm_.reading's reading connection, then runs
 * with the chosen dates and kind filter inside runAction. applyRole only disables things, so it
 * assumes a freshly built window.
 */
#include "summary_reports_window.h"

#include "actions.h"
#include "data_module.h"
#include "excel_book.h"
#include "live_view.h"
#include "period_choice.h"
#include "widgets.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The column is 180 pixels wide, or as wide as the widest caption needs in the screen's font.
constexpr int kColumnWidth = 180;

} // namespace

SummaryReportsWindow::SummaryReportsWindow(DataModule& dm, QWidget* parent)
    : QDialog(parent), workerReport(dm.db), productionReport(dm.db), detailedWorkerReport(dm.db),
      detailedProductionReport(dm.db), dm_(dm), summary_(dm.db)
{
    setObjectName(QStringLiteral("TForm18"));
    setWindowTitle(QStringLiteral("Отчеты (8)"));

    kindButtons = new QButtonGroup(this);
    kindBox = makeKindBox(QStringLiteral("RadioGroup1"), kindButtons, Qt::Vertical, this);
    kindBox->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; } QRadioButton { font-weight: normal; }"));
    auto* period =
        makePeriodBox(fromDate, QStringLiteral("DTPicker1"), toDate, QStringLiteral("DTPicker2"), this);

    workerReportButton = makeButton(QStringLiteral("Button4"), QStringLiteral("Отчет по рабочим"), this);
    productionReportButton = makeButton(QStringLiteral("Button2"), QStringLiteral("Отчет по продукции"), this);
    detailedWorkerReportButton =
        makeButton(QStringLiteral("Button1"), QStringLiteral("Детальный отчет по рабочим"), this);
    detailedProductionReportButton =
        makeButton(QStringLiteral("Button3"), QStringLiteral("Детальный отчет по продукции"), this);
    exportButton = makeButton(QStringLiteral("Button6"), QStringLiteral("Excel (0 из 0)"), this);
    exitButton = makeButton(QStringLiteral("Button5"), QStringLiteral("Выход"), this);

    // The predicate decides which change notices concern this window: Month and Timesheet notices
    // never do, a notice without days always does, and otherwise any day from "с" to "по"
    // inclusive counts.
    changedLine = new ChangedElsewhereLine(
        this, dm_.changes,
        [this](const ChangeNotice& n) {
            if (n.kind == DataKind::Month || n.kind == DataKind::Timesheet)
                return false;  // the reports read the register and the works
            if (n.days.isEmpty())
                return true;
            return std::any_of(n.days.begin(), n.days.end(),
                               [this](const QDate& d) { return d >= fromDate->date() && d <= toDate->date(); });
        },
        [] {});
    changedLine->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    // The dialog is fixed to the size the column needs, and every widget is at least kColumnWidth
    // (180) pixels wide.
    column->setSizeConstraint(QLayout::SetFixedSize);
    for (QWidget* w : std::initializer_list<QWidget*>{kindBox, period, workerReportButton, productionReportButton,
                                                      detailedWorkerReportButton, detailedProductionReportButton,
                                                      exportButton, exitButton, changedLine}) {
        w->setMinimumWidth(kColumnWidth);
        column->addWidget(w);
    }

    connect(workerReportButton, &QPushButton::clicked, this, &SummaryReportsWindow::previewWorkerReport);
    connect(productionReportButton, &QPushButton::clicked, this, &SummaryReportsWindow::previewProductionReport);
    connect(detailedWorkerReportButton, &QPushButton::clicked, this,
            &SummaryReportsWindow::previewDetailedWorkerReport);
    connect(detailedProductionReportButton, &QPushButton::clicked, this,
            &SummaryReportsWindow::previewDetailedProductionReport);
    connect(exportButton, &QPushButton::clicked, this, &SummaryReportsWindow::exportSummary);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

SummaryReportsWindow::~SummaryReportsWindow() = default;

void SummaryReportsWindow::openReports()
{
    resetPeriod(QDate::currentDate());
    // A notice left over from an earlier opening is hidden, because the period has just changed.
    changedLine->hide();
    exec();
}

void SummaryReportsWindow::resetPeriod(const QDate& today)
{
    choosePreviousMonth(fromDate, toDate, today);
}

void SummaryReportsWindow::applyRole(Role role)
{
    if (role != Role::Foremen && role != Role::Warehouse)
        return;
    // Foremen and the warehouse keep only "Детальный отчет по продукции"; the other three reports
    // and the export are disabled.
    for (QPushButton* b : {detailedWorkerReportButton, productionReportButton, workerReportButton, exportButton})
        b->setEnabled(false);
    if (role == Role::Warehouse) {
        // The warehouse is fixed to finished products (button id 1), and the choice is locked.
        setKind(1);
        kindBox->setEnabled(false);
    }
}

// The ids 0–2 from makeKindBox are the ProductKind values that kindFilter casts them to; setKind
// expects one of them, because button() has no other ids.
int SummaryReportsWindow::kind() const { return kindButtons->checkedId(); }

void SummaryReportsWindow::setKind(int kind) { kindButtons->button(kind)->setChecked(true); }

RowFilter SummaryReportsWindow::kindFilter() const { return productKindFilter(ProductKind(kind())); }

void SummaryReportsWindow::preview(PeriodReport& report)
{
    runAction(dm_.db, [&] {
        report.query().setDatabase(dm_.reading.forReading());
        report.run(fromDate->date(), toDate->date(), kindFilter(), this);
    });
}

void SummaryReportsWindow::previewWorkerReport() { preview(workerReport); }
void SummaryReportsWindow::previewProductionReport() { preview(productionReport); }
void SummaryReportsWindow::previewDetailedWorkerReport() { preview(detailedWorkerReport); }
void SummaryReportsWindow::previewDetailedProductionReport() { preview(detailedProductionReport); }

void SummaryReportsWindow::exportSummary()
{
    BusyCursor busy;
    runAction(dm_.db, [this] {
        summary_.summaryRows.setDatabase(dm_.reading.forReading());
        ExcelBook book(QStringLiteral("Сводка по продукции"));
        // The caption follows the rows; repainted now and then, as nothing else runs meanwhile.
        QElapsedTimer shown;
        shown.start();
        // repaint() paints at once, which the caption needs because no event loop runs during the
        // export. It is done on the first row, on the last row, and otherwise at most every 100
        // ms, so painting does not slow down a long export.
        summary_.write(book, fromDate->date(), toDate->date(), kindFilter(), [&](int written, int count) {
            exportButton->setText(QStringLiteral("Excel (%1 из %2)").arg(written).arg(count));
            if (written == 0 || written == count || shown.elapsed() >= 100) {
                exportButton->repaint();
                shown.restart();
            }
        });
    });
}
