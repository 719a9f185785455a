#pragma once

#include <QByteArray>

namespace orvandel::archive {

struct AuditEvent;

// The chain digest the first event follows on: 32 zero bytes.
QByteArray firstChainPrevious();

// SHA-256 over `previous` (the chain digest of the event before, or
// firstChainPrevious()) and every field of `event` but its own chain, in the
// byte layout the README's archive section documents. A server computes the
// same in its trigger (postgresstore.cpp): the two must stay alike.
QByteArray eventChainDigest(const QByteArray &previous, const AuditEvent &event);

} // namespace orvandel::archive
