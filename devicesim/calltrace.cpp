/*
 * Turns finished calls into tab-separated text lines and appends them to a log file. The record
 * template runs a call, renders a variant answer through answerText and passes the outcome to
 * append, which formats the line and writes it under a mutex. A file that cannot be opened yields
 * no trace object, while a later failed write gives one warning and lets the call go on.
 */
#include "calltrace.h"

#include <QLocale>

#include <cmath>

namespace orvandel::devicesim {

namespace {

// Keeps a field on its line and apart from the next one.
QByteArray escaped(const QString &field)
{
    QByteArray text;
    const QByteArray utf8 = field.toUtf8();
    text.reserve(utf8.size());
    // Working on single bytes is enough, since the escaped characters are ASCII and cannot occur
    // inside a multi-byte UTF-8 sequence. The backslash is doubled so that a real tab (\t) stays
    // distinct from a typed backslash and t (\\t).
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        default:
            text += c;
        }
    }
    return text;
}

QString number(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Gives the fewest digits that still read back as the same double, so 0.1 is written as 0.1.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

std::shared_ptr<CallTrace> CallTrace::fromEnvironment()
{
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty())
        return nullptr;
    // The constructor does not report a failed open, so isOpen has to be asked before the trace is
    // handed out.
    auto trace = std::make_shared<CallTrace>(path);
    if (!trace->isOpen()) {
        qWarning("The call trace \"%s\" cannot be written: %s. Calls are not traced.",
                 qUtf8Printable(path), qUtf8Printable(trace->errorString()));
        return nullptr;
    }
    return trace;
}

CallTrace::CallTrace(const QString &path)
    : m_file(path)
{
    // Unbuffered: each line goes to the file in one write, at once, so it is
    // there for a reader even if the program dies next.
    (void)m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

QByteArray CallTrace::line(Operation operation, const QString &argument, Outcome outcome,
                           const QString &detail)
{
    // Escaping leaves exactly three tabs, so a split gives four fields even when some are empty,
    // as in getAt, 3, answered, int:215.
    QByteArray text = escaped(operationName(operation));
    text += '\t';
    text += escaped(argument);
    text += '\t';
    switch (outcome) {
    case Outcome::Returned:
        text += "returned";
        break;
    case Outcome::Answered:
        text += "answered";
        break;
    case Outcome::Failed:
        text += "failed";
        break;
    }
    text += '\t';
    text += escaped(detail);
    return text;
}

QString CallTrace::answerText(const QVariant &answer)
{
    // An invalid variant has no type to name, so it is sorted out first; one holding nullptr is
    // valid and becomes "null".
    if (!answer.isValid())
        return QStringLiteral("empty");
    switch (answer.typeId()) {
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    case QMetaType::Bool:
        return answer.toBool() ? QStringLiteral("bool:true") : QStringLiteral("bool:false");
    case QMetaType::Int:
        return QStringLiteral("int:%1").arg(answer.toInt());
    case QMetaType::LongLong:
        return QStringLiteral("int64:%1").arg(answer.toLongLong());
    case QMetaType::ULongLong:
        return QStringLiteral("uint64:%1").arg(answer.toULongLong());
    case QMetaType::Double:
        return QStringLiteral("double:") + number(answer.toDouble());
    case QMetaType::QString:
        return QStringLiteral("string:") + answer.toString();
    default:
        return QString::fromLatin1(answer.metaType().name()) + QLatin1Char(':') + answer.toString();
    }
}

void CallTrace::append(Operation operation, const QString &argument, Outcome outcome, const QString &detail)
{
    const QByteArray text = line(operation, argument, outcome, detail) + '\n';
    // Calls on different threads take turns, so no line is written into another.
    const std::lock_guard lock(m_mutex);
    // A short write counts as a failure too. The flag is guarded by the same mutex, and later
    // lines are still attempted.
    if (m_file.write(text) != text.size() && !m_warned) {
        m_warned = true;
        qWarning("The call trace \"%s\" cannot be written: %s.", qUtf8Printable(m_file.fileName()),
                 qUtf8Printable(m_file.errorString()));
    }
}

} // namespace orvandel::devicesim
