#pragma once

#include <QString>
#include <QStringList>

namespace orvandel::archive {

// What the owner of a server archive (the role that made its tables) gives
// the people who use it: the group role kMemberRole, which the server's
// administrator creates and makes each person's login role a member of. A
// member adds and reads rows and never changes or removes one directly:
// the few changes the program makes to kept rows go through the functions
// below, which run as the owner and check what they are asked.
inline constexpr char kMemberRole[] = "orvandel_user";

// The functions' definitions, to be made by the owner, in the schema
// `quotedSchema` (an identifier the server quoted), where the tables live
// and where the functions look for them and nowhere else. Each statement
// may run again: it replaces what it made before. None of them may be
// called by anyone but the owner and the group.
QStringList protectionFunctionStatements(const QString &quotedSchema);

// The statements granting the group all it may do, on every table of the
// archive and the functions above.
QStringList memberGrantStatements();

// One boolean SQL expression: whether the group has been given all of it.
// Only where the group exists: the server refuses to name a role it lacks.
QString memberGrantsHeldExpression();

// One boolean SQL expression: whether the functions above are all there as
// this version makes them, and the trail's trigger with its fixed
// search_path; if not, the owner's start makes them again.
QString protectionFunctionsCurrentExpression();

} // namespace orvandel::archive
