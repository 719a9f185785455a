#pragma once

#include "export/logwriter.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace orvandel::app {

// The file dialog of File > Export: the formats as its filters, the folder
// of the last export offered again for as long as the chooser lives.
class ExportFileChooser final
{
    Q_DECLARE_TR_FUNCTIONS(ExportFileChooser)

public:
    struct Choice final
    {
        QString path;
        exporting::Format format = exporting::Format::SpreadsheetCsv;
    };

    // The dialog's filters, the first one chosen to begin with, each standing
    // for formatOfFilter() of its index.
    static QStringList nameFilters();
    static exporting::Format formatOfFilter(qsizetype index);
    static QString defaultFileName();

    // What the status bar says once `samples` samples went to `path`: the
    // file's name, how many samples and in which format.
    static QString writtenText(qsizetype samples, exporting::Format format, const QString &path,
                               const QLocale &locale = QLocale());

    ExportFileChooser();

    // Shows the dialog over `parent`; nullopt when the user cancelled it.
    std::optional<Choice> choose(QWidget *parent);

    QString folder() const { return m_folder; }

private:
    QString m_folder;
};

} // namespace orvandel::app
