/*
 * Keeps cell writes in memory and writes them out as a new .xlsx file through libxlsxwriter; no
 * existing workbook is ever read. OpenExcelBook checks the export folder and starts a fresh book,
 * first saving any unsaved previous one. Each WriteExcelCell records the cell's text, whether it
 * reads as a number, its text format and boldness, and a global write sequence number. ShowExcel,
 * and the destructor for an unsaved book, save into the export folder under a fresh file name;
 * ShowExcel then opens the file on the desktop. Column auto-fit widths are computed only at save
 * time, from the cells written up to each column's last fit request.
 */
#include "excel_book.h"

#include "desktop_open.h"
#include "messages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QtDebug>
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Excel's limits: rows, columns, characters in one cell.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;
constexpr int kMaxCellText = 32767;

// Captions of the error boxes: the first for a sheet number outside the book, the second for any
// other cell that cannot be written and for a failed save.
const QString kCaptionSheet = QStringLiteral("Ошибочный номер листа Microsoft Excel");
const QString kCaptionCell = QStringLiteral("Ошибка Microsoft Excel");

// ASCII digits only, because readsAsNumber copies each digit as a single char into the buffer it
// hands to std::from_chars.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Pixel width of one character in Calibri 11 at 96 dpi, close enough to fit columns.
int charPixels(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return 7;
    switch (u) {
    case ' ': case '.': case ',': case ':': case ';': case '\'': case '!': case '|':
    case 'i': case 'j': case 'l': case 'I':
        return 3;
    case 'f': case 't': case 'r': case '(': case ')': case '[': case ']': case '-': case '/':
        return 4;
    case 'm': case 'w': case 'M': case 'W': case u'ж': case u'ш': case u'щ': case u'ы': case u'ю': case u'м':
    case u'ф':
        return 10;
    case u'Ж': case u'Ш': case u'Щ': case u'Ы': case u'Ю': case u'М': case u'Ф':
        return 12;
    default:
        break;
    }
    // The narrow and wide letters are matched above first, so 'm' gets 10 here, not 7. 'ё' is
    // listed separately because it lies outside the 'а'..'я' range.
    if ((u >= 'a' && u <= 'z') || (u >= u'а' && u <= u'я') || u == u'ё')
        return 7;
    return 8;  // capitals and everything else
}

// The time uses hyphens because safeName treats ':' as refused. With one-second resolution, two
// saves in the same second get the same base name; freshFileName then numbers them.
QString timestamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")); }

// A file name part without characters that file systems refuse.
QString safeName(QString text)
{
    // Control characters below 32 are replaced too. Trimming runs after replacing, so "  Q1:
    // totals " becomes "Q1_ totals". A subject that is empty or only spaces gets the default name.
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : text)
        if (bad.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("Книга") : text;
}

bool usableFolder(const QString& folder)
{
    // mkpath also succeeds for a folder that already exists, so a read-only existing folder is
    // caught by the writability check below.
    if (!QDir().mkpath(folder))
        return false;
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

struct ExcelBook::Cell {
    QString text;        // the value as written (numbers too: their width is the text's)
    double number = 0;
    quint32 seq = 0;     // write order; 0 is a cell never written
    bool isNumber = false;
    // Only a full write with asText sets this and nothing clears it before reset, so a cell once
    // marked as text stays text for every later write to it.
    bool textFormat = false;
    bool bold = false;
};

struct ExcelBook::Sheet {
    QString name;
    std::vector<std::vector<Cell>> rows;  // [row - 1][column - 1], grown on demand
    std::vector<quint32> fitSeq;          // per column: write order of its last fit, 0 none

    // Row and column are 1-based and must be at least 1 (write checks this before calling). Each
    // row grows on its own, so rows can differ in length.
    Cell& at(int row, int column)
    {
        if (rows.size() < size_t(row))
            rows.resize(row);
        auto& r = rows[row - 1];
        if (r.size() < size_t(column))
            r.resize(column);
        return r[column - 1];
    }
};

ExcelBook::ExcelBook(QString subject) : subject_(std::move(subject)) {}

// An open book with unsaved writes is saved rather than lost; a failure can only be logged here.
ExcelBook::~ExcelBook()
{
    if (!open_ || !dirty_)
        return;
    QString error;
    if (saveToExportFolder(&error).isEmpty())
        qWarning("An unsaved workbook could not be kept: %s", qPrintable(error));
}

// Sequence numbers restart at 0 with the single new sheet. Clearing savedFile_ makes the next
// ShowExcel save again.
void ExcelBook::reset()
{
    sheets_.clear();
    auto sheet = std::make_unique<Sheet>();
    sheet->name = QStringLiteral("Лист1");
    sheets_.push_back(std::move(sheet));
    seq_ = 0;
    dirty_ = false;
    savedFile_.clear();
}

// Returns 1 on success and -1 on failure. The folder check comes first, so a non-empty fileName
// with an unusable folder reports the folder error.
int ExcelBook::OpenExcelBook(const QString& fileName)
{
    const QString folder = exportFolder();
    if (!usableFolder(folder)) {
        qWarning("The export folder cannot be created or written: %s", qPrintable(folder));
        msg::error(QStringLiteral("Невозможно открыть Microsoft Excel."));
        return -1;
    }
    if (!fileName.isEmpty()) {
        // Only new workbooks are made; an existing one is never read or changed.
        msg::error(QStringLiteral("Ошибка открытия файла Microsoft Excel."));
        return -1;
    }
    // reset below would drop the previous book's unsaved cells, so they are written out first. A
    // failure there is only logged and the new book starts anyway.
    if (open_ && dirty_) {
        QString error;
        if (saveToExportFolder(&error).isEmpty())
            qWarning("The previous workbook could not be kept: %s", qPrintable(error));
    }
    startNew();
    return 1;
}

void ExcelBook::startNew()
{
    reset();
    open_ = true;
}

// Unlike startNew, this also closes the book, so neither ShowExcel nor the destructor will save
// the dropped cells.
void ExcelBook::discard()
{
    reset();
    open_ = false;
}

// Always returns 1, even when saving fails (the user gets a message instead). With visible false,
// or no open book, nothing happens.
int ExcelBook::ShowExcel(bool visible)
{
    if (!visible || !open_)
        return 1;
    if (!dirty_ && !savedFile_.isEmpty())
        return 1;  // already on the desktop
    QString error;
    const QString path = saveToExportFolder(&error);
    if (path.isEmpty()) {
        msg::error(QStringLiteral("Не удалось сохранить книгу Microsoft Excel: ") + error, kCaptionCell);
        return 1;
    }
    savedFile_ = path;
    // The file stays saved and recorded even when no program opens it; the user is told its path.
    if (!openOnDesktop(path))
        msg::info(QStringLiteral("Книга сохранена в файл\n%1\nно открыть её не удалось: нет программы для "
                                 "файлов .xlsx. Откройте файл вручную.")
                      .arg(QDir::toNativeSeparators(path)),
                  QStringLiteral("Microsoft Excel"));
    return 1;
}

// Passes full = false, so the cell's text format and bold stay as earlier writes left them, and no
// column fit is requested.
int ExcelBook::WriteExcelCell(int sheet, int column, int row, const QString& text)
{
    return write(sheet, column, row, text, false, false, false, false);
}

int ExcelBook::WriteExcelCell(int sheet, int column, int row, const QString& text, bool asText, bool autoFit,
                              bool bold)
{
    return write(sheet, column, row, text, true, asText, autoFit, bold);
}

// An empty text returns 1 and leaves the cell as it was. The sheet number is checked before the
// cell bounds, so each failure gets its own caption.
int ExcelBook::write(int sheet, int column, int row, const QString& text, bool full, bool asText, bool autoFit,
                     bool bold)
{
    if (text.isEmpty())
        return 1;
    const auto failure = [&](const QString& caption) {
        msg::error(QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(sheet).arg(column).arg(row),
                   caption);
        return -1;
    };
    if (sheet < 1 || sheet > int(sheets_.size()))
        return failure(kCaptionSheet);
    // text.size() counts UTF-16 code units, so a text of exactly 32767 units is accepted and one
    // more is refused.
    if (column < 1 || column > kMaxColumn || row < 1 || row > kMaxRow || text.size() > kMaxCellText)
        return failure(kCaptionCell);

    Sheet& s = *sheets_[sheet - 1];
    Cell& cell = s.at(row, column);
    if (full && asText)
        cell.textFormat = true;
    cell.text = text;
    cell.isNumber = !cell.textFormat && readsAsNumber(text, &cell.number);
    // The global sequence orders all writes across sheets. A fit request covers only cells whose
    // last write is at or before it: write A1 (1), A2 with autoFit (2), A3 (3), and column A's
    // width comes from A1 and A2 only. Rewriting A1 later gives it seq 4, so A1 drops out of that
    // fit.
    cell.seq = ++seq_;
    if (full && autoFit) {
        if (s.fitSeq.size() < size_t(column))
            s.fitSeq.resize(column, 0);
        s.fitSeq[column - 1] = cell.seq;
    }
    if (full)
        cell.bold = bold;
    dirty_ = true;
    return 1;
}

bool ExcelBook::readsAsNumber(const QString& text, double* value)
{
    // A sign, digits, and at most one decimal point or comma with digits after it. Leading
    // zeros ("007"), exponents and more than 15 significant digits stay text: stored as a
    // number they would not read back as written.
    const QChar* p = text.constData();
    qsizetype n = text.size();
    qsizetype i = 0;
    // Only plain spaces are trimmed; a tab or any other character left over makes the text stay
    // text.
    while (i < n && p[i] == QLatin1Char(' '))
        ++i;
    while (n > i && p[n - 1] == QLatin1Char(' '))
        --n;
    char buf[40];
    int len = 0;
    // A '-' is copied into the buffer; a '+' is accepted but dropped.
    if (i < n && (p[i] == QLatin1Char('-') || p[i] == QLatin1Char('+'))) {
        if (p[i] == QLatin1Char('-'))
            buf[len++] = '-';
        ++i;
    }
    const qsizetype intStart = i;
    while (i < n && isDigit(p[i]))
        ++i;
    const qsizetype intDigits = i - intStart;
    // "0.5" and "12" pass, but ".5" (no whole digit) and "07" or "00.5" (a leading zero) stay
    // text.
    if (intDigits == 0 || (intDigits > 1 && p[intStart] == QLatin1Char('0')))
        return false;
    qsizetype fracStart = i, fracDigits = 0;
    // A comma is accepted as the decimal mark; the buffer always gets '.'.
    if (i < n && (p[i] == QLatin1Char('.') || p[i] == QLatin1Char(','))) {
        fracStart = ++i;
        while (i < n && isDigit(p[i]))
            ++i;
        fracDigits = i - fracStart;
        if (fracDigits == 0)
            return false;
    }
    // The 30-digit cap keeps the sign, the digits and the point (at most 32 chars) inside buf[40].
    if (i != n || intDigits + fracDigits > 30)
        return false;
    // Significant digits: from the first non-zero digit to the last one of the fraction.
    qsizetype lastFrac = fracDigits;
    // Trailing fraction zeros are not significant. "0,0012300" counts only "00123" after the
    // point, and counting starts at the first non-zero digit, giving 3.
    while (lastFrac > 0 && p[fracStart + lastFrac - 1] == QLatin1Char('0'))
        --lastFrac;
    qsizetype significant = 0;
    bool started = false;
    for (qsizetype k = intStart; k < intStart + intDigits; ++k) {
        started = started || p[k] != QLatin1Char('0');
        if (started)
            ++significant;
    }
    for (qsizetype k = fracStart; k < fracStart + lastFrac; ++k) {
        started = started || p[k] != QLatin1Char('0');
        if (started)
            ++significant;
    }
    if (significant > 15)
        return false;
    for (qsizetype k = intStart; k < intStart + intDigits; ++k)
        buf[len++] = char(p[k].unicode());
    if (fracDigits > 0) {
        buf[len++] = '.';
        for (qsizetype k = fracStart; k < fracStart + fracDigits; ++k)
            buf[len++] = char(p[k].unicode());
    }
    double v = 0;
    // std::from_chars ignores the locale, so '.' is always the decimal point here.
    if (std::from_chars(buf, buf + len, v).ec != std::errc())
        return false;
    if (value)
        *value = v == 0 ? 0.0 : v;  // no negative zero
    return true;
}

// Traced with "12,50": 7+7+3+7+7 = 31 px, (31+7)/7*256 = 1389.7, rounded up to 1390, /256 =
// 5.4297. Bold multiplies the pixel sum by 1.08 first. The result is kept within 1..255.
double ExcelBook::fittedWidth(const QString& text, bool bold)
{
    // Only the longest line of a multi-line text counts.
    double widest = 0, px = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('\n')) {
            widest = std::max(widest, px);
            px = 0;
            continue;
        }
        px += charPixels(c);
    }
    widest = std::max(widest, px);
    if (bold)
        widest *= 1.08;
    const double width = std::ceil((widest + 7.0) / 7.0 * 256.0) / 256.0;
    return std::clamp(width, 1.0, 255.0);
}

// What went wrong in the spreadsheet library, in the words the user reads (its own text goes to
// the log).
static QString xlsxErrorText(lxw_error failed)
{
    switch (failed) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("файл не создать: нет прав на папку или она недоступна");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("не удалось записать временный файл (TMPDIR)");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("не хватило памяти");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("не удалось дописать файл: нет места на диске или он недоступен");
    default:
        return QStringLiteral("ошибка записи книги (код %1)").arg(int(failed));
    }
}

// constant_memory requires cells to be written in increasing row order, which the row loop below
// keeps. Temporary files go to the target's own folder, and tmpdir must outlive the workbook, so
// it is a local that lasts to the end of the function.
bool ExcelBook::saveAs(const QString& path, QString* error)
{
    const QByteArray file = QFile::encodeName(path);
    QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;  // the cells below go out row by row
    options.tmpdir = tmpdir.data();
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb) {
        if (error)
            *error = QStringLiteral("не удалось создать книгу");
        return false;
    }
    // Three formats cover text, bold and text-plus-bold; a plain cell is written with no format.
    lxw_format* textFmt = workbook_add_format(wb);
    format_set_num_format(textFmt, "@");
    lxw_format* boldFmt = workbook_add_format(wb);
    format_set_bold(boldFmt);
    lxw_format* textBoldFmt = workbook_add_format(wb);
    format_set_num_format(textBoldFmt, "@");
    format_set_bold(textBoldFmt);

    lxw_error failed = LXW_NO_ERROR;
    std::string utf8;
    for (const auto& sheetPtr : sheets_) {
        const Sheet& s = *sheetPtr;
        lxw_worksheet* ws = workbook_add_worksheet(wb, s.name.toUtf8().constData());
        if (!ws) {
            failed = LXW_ERROR_MEMORY_MALLOC_FAILED;
            break;
        }
        // Only columns with a fit request get a width, from their cells written no later than that
        // request; a column whose counted cells give no width keeps the default.
        for (size_t c = 0; c < s.fitSeq.size(); ++c) {
            const quint32 fit = s.fitSeq[c];
            if (!fit)
                continue;
            double width = 0;
            for (const auto& r : s.rows)
                if (c < r.size() && r[c].seq && r[c].seq <= fit)
                    width = std::max(width, fittedWidth(r[c].text, r[c].bold));
            if (width > 0)
                worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), width, nullptr);
        }
        for (size_t r = 0; r < s.rows.size() && failed == LXW_NO_ERROR; ++r) {
            const auto& row = s.rows[r];
            for (size_t c = 0; c < row.size(); ++c) {
                const Cell& cell = row[c];
                if (!cell.seq)
                    continue;
                lxw_format* fmt = cell.textFormat ? (cell.bold ? textBoldFmt : textFmt) : (cell.bold ? boldFmt : nullptr);
                lxw_error e;
                // Numbers are written as numbers; every other cell is written as a UTF-8 string,
                // which keeps texts such as "007" as written.
                if (cell.isNumber) {
                    e = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.number, fmt);
                } else {
                    const QByteArray bytes = cell.text.toUtf8();
                    e = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), bytes.constData(), fmt);
                }
                if (e != LXW_NO_ERROR) {
                    failed = e;
                    break;
                }
            }
        }
    }
    // workbook_close runs even after a failure so the workbook is freed. Its own error counts only
    // when nothing failed before it.
    const lxw_error closed = workbook_close(wb);
    if (failed == LXW_NO_ERROR)
        failed = closed;
    if (failed != LXW_NO_ERROR) {
        // The library's own error text goes to the log; the caller gets the wording from
        // xlsxErrorText.
        qWarning("The workbook %s was not written: %s", qPrintable(path), lxw_strerror(failed));
        if (error)
            *error = xlsxErrorText(failed);
        return false;
    }
    return true;
}

// Tries the export folder first, then the same subfolder under the temp path. Returns the saved
// file's path and clears dirty_; when every folder fails, it returns an empty string and the last
// error.
QString ExcelBook::saveToExportFolder(QString* error)
{
    QStringList folders{exportFolder()};
    // A folder that has gone away or filled up must not lose the export. (tempPath() is
    // empty when TMPDIR names no folder.)
    if (const QString temp = QDir::tempPath(); !temp.isEmpty())
        folders << temp + QStringLiteral("/Табель");
    QString lastError;
    for (const QString& folder : folders) {
        if (!usableFolder(folder)) {
            lastError = QStringLiteral("папка %1 недоступна").arg(QDir::toNativeSeparators(folder));
            continue;
        }
        // Written under a temporary name, then renamed to a name that no file has: an
        // existing file is never replaced, even by another copy of the program.
        const QString part = folder + QStringLiteral("/.~%1-%2.xlsx.part")
                                          .arg(QCoreApplication::applicationPid())
                                          .arg(QRandomGenerator::global()->generate64(), 0, 36);
        if (!saveAs(part, &lastError)) {
            QFile::remove(part);
            continue;
        }
        // QFile::rename does not overwrite an existing file. When another file takes the chosen
        // name first, a new name is tried, up to 100 times. A failure with no such file means
        // another cause, so this folder is given up.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString target = freshFileName(folder, subject_);
            if (QFile::rename(part, target)) {
                dirty_ = false;
                return target;
            }
            if (!QFileInfo::exists(target)) {
                lastError = QStringLiteral("не удалось записать файл %1").arg(QDir::toNativeSeparators(target));
                break;
            }
        }
        QFile::remove(part);
    }
    if (error)
        *error = lastError;
    return {};
}

// The environment variable, when set, overrides everything. Otherwise the subfolder goes under
// Documents, unless Documents is missing, is the home folder itself, or is no folder; then it goes
// under home.
QString ExcelBook::exportFolder()
{
    const QString configured = qEnvironmentVariable("TABEL_EXPORT_DIR");
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString home = QDir::homePath();
    if (!documents.isEmpty() && QDir::cleanPath(documents) != QDir::cleanPath(home) && QFileInfo(documents).isDir())
        return documents + QStringLiteral("/Табель");
    return home + QStringLiteral("/Табель");
}

// Builds "subject timestamp.xlsx". When that name exists, it tries " (2)", " (3)" and so on; the
// name returned was free only when checked, which is why the caller retries the rename.
QString ExcelBook::freshFileName(const QString& folder, const QString& subject)
{
    const QString base = folder + QLatin1Char('/') + safeName(subject) + QLatin1Char(' ') + timestamp();
    QString name = base + QStringLiteral(".xlsx");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral(" (%1).xlsx").arg(n);
    return name;
}
