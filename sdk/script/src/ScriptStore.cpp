// CScriptEvent: the script store. One script per workspace, module and event, in the host's
// profile store under "Setups\<workspace>\Scripts\<module>\<event>": "LineCount" and the lines
// as "0", "1", ... Only a script that differs from the event's default lines is stored.
#include "host/HostApplication.h"
#include "host/Workspace.h"
#include "module/CModule.h"
#include "platform/ProfileStore.h"
#include "script/ScriptEvent.h"

namespace {

const QString kLineCount = QStringLiteral("LineCount");
// No real script comes near this; a larger stored count is damage, not a script.
constexpr int32_t kMaxStoredLines = 100000;

// The host's profile store reached through a module, or null.
platform::CProfileStore* ProfileOf(const CModule* module) {
    CHostApplication* host = module != nullptr ? module->GetHost() : nullptr;
    return host != nullptr ? host->GetProfile() : nullptr;
}

}  // namespace

QString CScriptEvent::ScriptSection() const {
    CWorkspace* workspace = module_ != nullptr ? module_->GetWorkspace() : nullptr;
    if (workspace == nullptr) return {};
    return QStringLiteral("Setups\\%1\\Scripts\\%2\\%3").arg(workspace->GetName(), module_->GetName(), name_);
}

void CScriptEvent::LoadScript() {
    platform::CProfileStore* profile = ProfileOf(module_);
    const QString section = ScriptSection();
    if (profile == nullptr || section.isEmpty()) return;
    const int32_t count = profile->GetProfileNumber(section, kLineCount, -1);
    // -1 is "nothing stored": the current lines stay. So do they for a count beyond any real
    // script, which is damage. Any other negative count is a stored script of no lines.
    if (count == -1 || count > kMaxStoredLines) return;
    lines_.clear();
    for (int32_t i = 0; i < count; ++i) lines_.append(profile->GetProfileText(section, QString::number(i), QString()));
}

void CScriptEvent::SaveScript() {
    platform::CProfileStore* profile = ProfileOf(module_);
    const QString section = ScriptSection();
    if (profile == nullptr || section.isEmpty()) return;
    platform::CProfileBatch batch(*profile);
    profile->DeleteSection(section);
    if (IsDefaultScript()) return;
    profile->WriteProfileNumber(section, kLineCount, static_cast<int32_t>(lines_.size()));
    for (qsizetype i = 0; i < lines_.size(); ++i) profile->WriteProfileText(section, QString::number(i), lines_[i]);
}
