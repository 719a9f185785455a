#pragma once

#include <QString>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace orvandel::bench {

// The sample counts of "--samples=a,b,c", taken out of the arguments;
// `counts` when none are given. A count below `least` ends the program with
// exit code 2, saying what it wants.
inline std::vector<qint64> takeSampleCounts(int &argc, char **argv, std::vector<qint64> counts, qint64 least)
{
    const char prefix[] = "--samples=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, sizeof prefix - 1) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        counts.clear();
        for (const QString &part : QString::fromLocal8Bit(argv[i] + sizeof prefix - 1).split(u',')) {
            bool ok = false;
            const qint64 count = part.toLongLong(&ok);
            if (!ok || count < least) {
                std::cerr << "--samples wants counts of " << least << " or more, separated by commas\n";
                std::exit(2);
            }
            counts.push_back(count);
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return counts;
}

} // namespace orvandel::bench
