#pragma once
// SiteListing: what `corvana site` prints: the hosts of the sites on a broker, their workspaces and
// the workspaces' states, from the messages the broker keeps (status and state, see SiteLink.h).

#include "corvana/SiteLink.h"

#include <QString>

namespace corvana {

// Connects with `options` (broker, user, password, CA; `site` empty: every site), collects the
// kept messages for a short while (bounded) and writes the listing into `text`. False, with a
// one-line `error`, when the broker cannot be reached.
bool ListSite(const SiteOptions& options, QString* text, QString* error);

}  // namespace corvana
