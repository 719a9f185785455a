/*
 * Saves a plot as a PDF or PNG through one QSaveFile. Both formats write into the same open file,
 * and only commit() puts it at the path. Each failing step fills the error text and returns false.
 */
#include "chartimage.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QDir>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

namespace orvandel::app {

namespace {

QString failure(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("Chart", "The image could not be saved as %1:\n%2")
            .arg(QDir::toNativeSeparators(path), reason);
}

bool writePdf(QCustomPlot &plot, QSaveFile &file)
{
    QPdfWriter writer(&file);
    writer.setCreator(QCoreApplication::applicationName());
    // One page the size of the plot on screen, at the screen's 96 dpi.
    writer.setResolution(96);
    // 96 pixels make an inch of 72 points: a plot 960 by 480 pixels gets a page of 720 by 360
    // points, again 960 by 480 units at 96 dpi.
    writer.setPageSize(QPageSize(QSizeF(plot.width() * 72.0 / 96.0, plot.height() * 72.0 / 96.0),
                                 QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QCPPainter painter(&writer);
    if (!painter.isActive())
        return false;
    plot.toPainter(&painter, plot.width(), plot.height());
    return painter.end();
}

} // namespace

bool saveChartImage(QCustomPlot &plot, const QString &path, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = failure(path, file.errorString());
        return false;
    }
    const bool pdf = path.endsWith(u".pdf", Qt::CaseInsensitive);
    const bool written = pdf ? writePdf(plot, file) : plot.toPixmap().save(&file, "PNG");
    if (!written) {
        // Read before cancelWriting(), which sets an error of its own. Drawing or encoding can
        // fail with no file error, hence the general text.
        const QString reason = file.error() != QFileDevice::NoError
                ? file.errorString()
                : QCoreApplication::translate("Chart", "The image could not be drawn.");
        file.cancelWriting();
        error = failure(path, reason);
        return false;
    }
    if (!file.commit()) {
        error = failure(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace orvandel::app
