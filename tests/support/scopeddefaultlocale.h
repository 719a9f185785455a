#pragma once

#include <QLocale>

namespace orvandel::testsupport {

// Makes `locale` what QLocale() gives for the lifetime of the object.
class ScopedDefaultLocale final
{
public:
    explicit ScopedDefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_previous); }

    ScopedDefaultLocale(const ScopedDefaultLocale &) = delete;
    ScopedDefaultLocale &operator=(const ScopedDefaultLocale &) = delete;

private:
    QLocale m_previous;
};

} // namespace orvandel::testsupport
