#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace orvandel::testsupport {

// Points ORVANDEL_ARCHIVE into a temporary folder for as long as it lives, so
// no download a test makes, in this process or a program it starts, reaches
// the user's own archive.
class ScopedArchive final
{
public:
    ScopedArchive()
    {
        qputenv("ORVANDEL_ARCHIVE", QFile::encodeName(m_dir.filePath(QStringLiteral("archive.sqlite"))));
    }
    ~ScopedArchive() { qunsetenv("ORVANDEL_ARCHIVE"); }
    ScopedArchive(const ScopedArchive &) = delete;
    ScopedArchive &operator=(const ScopedArchive &) = delete;

    QString path() const { return m_dir.filePath(QStringLiteral("archive.sqlite")); }

private:
    QTemporaryDir m_dir;
};

} // namespace orvandel::testsupport
