// archive_writer PATH COUNT SAMPLES SEED: saves COUNT different logs of
// SAMPLES samples each into the archive at PATH (a file or a server's URI),
// printing each id as it is kept. Exits 1 with the reason on standard error
// when a save fails.
// archive_writer --sync SERVER LOCAL: sends what waits in the archive file
// LOCAL to SERVER; exits 1 when something is left.
#include "archive/archive.h"
#include "archive/keeping.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--sync")) {
        const auto sending = orvandel::archive::Keeping(arguments.at(2), arguments.at(3)).sendWaiting();
        if (sending.left > 0 || !sending.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(sending.error));
            return 1;
        }
        return 0;
    }
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: archive_writer PATH COUNT SAMPLES SEED\n"
                             "       archive_writer --sync SERVER LOCAL\n");
        return 64;
    }
    const qint64 count = arguments.at(2).toLongLong();
    const qint64 samples = arguments.at(3).toLongLong();
    const qint64 seed = arguments.at(4).toLongLong();
    orvandel::archive::Archive archive(arguments.at(1));
    for (qint64 k = 0; k < count; ++k) {
        std::vector<double> celsius(static_cast<size_t>(samples));
        for (qint64 i = 0; i < samples; ++i)
            celsius[size_t(i)] = double(seed * 1000003 + k) + double(i) / 8.0;
        const orvandel::log::TemperatureLog log(1'700'000'000 + seed * 100000 + k, 600,
                                                std::move(celsius),
                                                QStringLiteral("writer-%1").arg(seed));
        const auto saved = archive.save(log, QStringLiteral("test"),
                                        QDateTime::currentMSecsSinceEpoch());
        if (!saved.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.error));
            return 1;
        }
        std::printf("%lld\n", saved.id);
        std::fflush(stdout);
    }
    return 0;
}
