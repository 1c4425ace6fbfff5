/*
 * Manages the list of named profiles, each a name and a directory, kept as key=value lines in a
 * list file under the default profile root, and switches the active profile. Load reads the list
 * lazily, once, from each method that needs it, and CreateNewProfile and SetCurrentProfile rewrite
 * it through Save. A switch asks observers to approve, tears the old profile down, points the
 * preference service and the engine backend at the new directory, and then announces the change.
 * The active directory is also kept in a file-level string, so ActiveDirectory can answer without
 * an instance.
 */
#include "browserlib/runtime/ProfileManager.h"

#include "platform/PrivateFile.h"

#include "browserlib/runtime/PrefService.h"
#include "browserlib/runtime/engine/EngineBackend.h"
#include "browserlib/runtime/xpcom/LocalFile.h"
#include "browserlib/runtime/xpcom/nsComponentManager.h"
#include "browserlib/runtime/xpcom/nsMemory.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {
// Directory of the active profile. Only SetCurrentProfile sets it, and it stays empty until a
// profile is chosen.
std::string g_activeDirectory;

// The subject of "profile-approve-change": any observer may veto.
class ProfileChangeStatus : public nsIProfileChangeStatus {
    NS_DECL_ISUPPORTS
public:
    nsresult VetoChange() override {
        vetoed = true;
        return NS_OK;
    }
    nsresult ChangeFailed() override { return NS_OK; }
    // Set by any observer's VetoChange; SetCurrentProfile reads it after all observers have run.
    bool vetoed = false;
};
} // namespace

NS_INTERFACE_MAP_BEGIN(ProfileChangeStatus)
NS_INTERFACE_MAP_ENTRY(nsIProfileChangeStatus)
NS_INTERFACE_MAP_ENTRY(nsISupports)
NS_INTERFACE_MAP_END

NS_INTERFACE_MAP_BEGIN(ProfileManager)
NS_INTERFACE_MAP_ENTRY(nsIProfile)
NS_INTERFACE_MAP_ENTRY(nsISupports)
NS_INTERFACE_MAP_END

std::string ProfileManager::ActiveDirectory() {
    return g_activeDirectory;
}

// After a successful load, mLoaded makes later calls return at once. A failure leaves it unset, so
// the next call tries again.
nsresult ProfileManager::Load() {
    if (mLoaded)
        return NS_OK;
    nsCOMPtr<nsIProperties> directories =
        do_GetService<nsIProperties>("@mozilla.org/file/directory_service;1");
    if (!directories)
        return NS_ERROR_NOT_AVAILABLE;
    nsCOMPtr<nsIFile> root;
    const nsresult rv =
        directories->Get("DefProfRt", NS_GET_IID(nsIFile), root.StartAssignmentVoid());
    if (NS_FAILED(rv))
        return rv;
    mRoot = LocalFile::PathOf(root);
    // Creates the root when it is absent; when the root already exists, mkdir fails and that
    // failure is ignored.
    mkdir(mRoot.c_str(), 0700);
    // Bounded and a regular file: a link to a device or a huge file is no list
    // of profiles, and the defaults hold.
    std::string text;
    PrivateFile::Read(mRoot + "/" + ListFile, 256 * 1024, &text);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Each line is split at its first '=', so a directory may itself contain '='; for example
        // profile.work=/home/u/w maps the name work to /home/u/w. Lines without '=' and unknown
        // keys are skipped.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "current")
            mCurrent = value;
        else if (key.compare(0, 8, "profile.") == 0)
            mProfiles.push_back({key.substr(8), value});
    }
    mLoaded = true;
    return NS_OK;
}

// Writes the current name and then every profile in list order, in the format Load reads; the list
// file is replaced as a whole.
nsresult ProfileManager::Save() {
    std::ostringstream text;
    text << "current=" << mCurrent << "\n";
    for (const Profile& p : mProfiles)
        text << "profile." << p.name << "=" << p.directory << "\n";
    return PrivateFile::Replace(mRoot + "/" + ListFile, text.str()) ? NS_OK : NS_ERROR_FAILURE;
}

// The pointer refers into mProfiles and stays valid only until the list changes.
const ProfileManager::Profile* ProfileManager::Find(const std::string& name) const {
    for (const Profile& p : mProfiles)
        if (p.name == name)
            return &p;
    return nullptr;
}

nsresult ProfileManager::GetProfileCount(PRInt32* count) {
    if (!count)
        return NS_ERROR_NULL_POINTER;
    const nsresult rv = Load();
    if (NS_FAILED(rv))
        return rv;
    *count = static_cast<PRInt32>(mProfiles.size());
    return NS_OK;
}

nsresult ProfileManager::CreateNewProfile(const PRUnichar* name, const PRUnichar* directory,
                                          const PRUnichar*, PRBool useExistingDir) {
    if (!name || !*name)
        return NS_ERROR_INVALID_ARG;
    nsresult rv = Load();
    if (NS_FAILED(rv))
        return rv;
    const std::string profileName = nsMemory::ToUTF8(name);
    // Names must be unique and must not contain '/', '=' or newlines, which would break the lines
    // of the list file and the default directory path under the root.
    if (Find(profileName) || profileName.find_first_of("/=\n") != std::string::npos)
        return NS_ERROR_FAILURE;
    // An empty or missing directory argument puts the profile in a subdirectory of the root named
    // after it.
    std::string dir =
        directory && *directory ? nsMemory::ToUTF8(directory) : mRoot + "/" + profileName;
    struct stat st;
    // An existing non-directory at that path is refused unless the caller allows an existing path.
    if (stat(dir.c_str(), &st) == 0 && !useExistingDir && !S_ISDIR(st.st_mode))
        return NS_ERROR_FAILURE;
    // A failed mkdir is accepted when something already exists at the path, so an existing
    // directory is reused.
    if (mkdir(dir.c_str(), 0700) != 0 && stat(dir.c_str(), &st) != 0)
        return NS_ERROR_FAILURE;
    mProfiles.push_back({profileName, dir});
    if (mProfiles.size() == 1) {
        // A new installation does not ask which profile to use.
        nsCOMPtr<nsIRegistry> registry = do_CreateInstance<nsIRegistry>("@mozilla.org/registry;1");
        nsRegistryKey key = 0;
        if (registry &&
            NS_SUCCEEDED(registry->OpenWellKnownRegistry(nsIRegistry::ApplicationRegistry)) &&
            NS_SUCCEEDED(registry->AddKey(nsIRegistry::Common, u"global-prefs", &key)))
            registry->SetInt(key, "start-show-dialog", 0);
    }
    return Save();
}

nsresult ProfileManager::GetCurrentProfile(PRUnichar** name) {
    if (!name)
        return NS_ERROR_NULL_POINTER;
    const nsresult rv = Load();
    if (NS_FAILED(rv))
        return rv;
    // The profile chosen in this session takes precedence over the one recorded in the file;
    // either way it must still be in the list.
    const std::string& current = mActive.empty() ? mCurrent : mActive;
    if (current.empty() || !Find(current))
        return NS_ERROR_FAILURE;
    *name = nsMemory::CloneUnicode(nsMemory::ToUTF16(current));
    return NS_OK;
}

nsresult ProfileManager::SetCurrentProfile(const PRUnichar* name) {
    if (!name)
        return NS_ERROR_NULL_POINTER;
    nsresult rv = Load();
    if (NS_FAILED(rv))
        return rv;
    const std::string profileName = nsMemory::ToUTF8(name);
    const Profile* profile = Find(profileName);
    if (!profile)
        return NS_ERROR_FAILURE;
    // Choosing the profile that is already active does nothing and sends no notifications.
    if (profileName == mActive)
        return NS_OK;
    // Copied, because observers notified below may change the list and leave the pointer from Find
    // dangling.
    const Profile target = *profile;

    nsCOMPtr<nsIObserverService> observers =
        do_GetService<nsIObserverService>("@mozilla.org/observer-service;1");
    // Approval and teardown are asked only when a profile is already active; the first choice of a
    // session goes straight to the switch.
    if (!mActive.empty() && observers) {
        nsCOMPtr<ProfileChangeStatus> status = new ProfileChangeStatus;
        observers->NotifyObservers(static_cast<nsIProfileChangeStatus*>(status.get()),
                                   "profile-approve-change", u"switch");
        if (status->vetoed)
            return NS_ERROR_ABORT;
        observers->NotifyObservers(nullptr, "profile-change-teardown", u"switch");
    }
    // From here the switch is committed: both the session and the file name the new profile. When
    // the preference service is this library's PrefService, it reloads its values from the new
    // directory.
    mActive = target.name;
    mCurrent = target.name;
    g_activeDirectory = target.directory;
    nsCOMPtr<nsIPref> prefs = do_GetService<nsIPref>("@mozilla.org/preferences;1");
    if (auto* service = dynamic_cast<PrefService*>(prefs.get()))
        service->UseProfileDirectory(target.directory);
    EngineBackend::Get().UseProfileDirectory(target.directory);
    Save();
    if (observers)
        observers->NotifyObservers(nullptr, "profile-after-change", u"switch");
    return NS_OK;
}

nsresult ProfileManager::GetCurrentProfileDir(nsIFile** directory) {
    if (!directory)
        return NS_ERROR_NULL_POINTER;
    // Available only after SetCurrentProfile has run; the caller receives an owning reference.
    if (mActive.empty())
        return NS_ERROR_NOT_INITIALIZED;
    *directory = new LocalFile(g_activeDirectory);
    (*directory)->AddRef();
    return NS_OK;
}
