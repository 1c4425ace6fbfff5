/*
 * Keeps integer settings in memory as named values grouped under keys, persisted as a text file of
 * tab-separated key, name and value lines. OpenWellKnownRegistry finds the application registry
 * file and hands its path to OpenFile, which must succeed before GetKey or AddKey will work.
 * GetKey issues numeric handles that GetInt and SetInt take, and every SetInt rewrites the whole
 * file.
 */
#include "browserlib/runtime/xpcom/Registry.h"

#include "platform/PrivateFile.h"

#include "browserlib/runtime/DirectoryService.h"
#include "browserlib/runtime/xpcom/LocalFile.h"
#include "browserlib/runtime/xpcom/nsComponentManager.h"
#include "browserlib/runtime/xpcom/nsMemory.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

NS_INTERFACE_MAP_BEGIN(Registry)
NS_INTERFACE_MAP_ENTRY(nsIRegistry)
NS_INTERFACE_MAP_ENTRY(nsISupports)
NS_INTERFACE_MAP_END

nsresult Registry::OpenWellKnownRegistry(PRUint32 which) {
    // Only ApplicationRegistry is accepted; any other id is rejected before the directory service
    // is asked.
    if (which != ApplicationRegistry)
        return NS_ERROR_INVALID_ARG;
    nsCOMPtr<nsIProperties> directories =
        do_GetService<nsIProperties>("@mozilla.org/file/directory_service;1");
    if (!directories)
        return NS_ERROR_NOT_AVAILABLE;
    nsCOMPtr<nsIFile> file;
    const nsresult rv =
        directories->Get("AppRegF", NS_GET_IID(nsIFile), file.StartAssignmentVoid());
    if (NS_FAILED(rv))
        return rv;
    return OpenFile(LocalFile::PathOf(file));
}

nsresult Registry::OpenFile(const std::string& path) {
    if (path.empty())
        return NS_ERROR_FAILURE;
    // Clearing mKeyIds makes handles from an earlier file invalid. A file that cannot be read
    // yields no lines, so the registry starts empty and NS_OK is still returned.
    mPath = path;
    mKeys.clear();
    mKeyIds.clear();
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // key<TAB>name<TAB>value
        const size_t a = line.find('\t');
        // For "prefs\tzoom\t150", a = 5 and b = 10, which gives key "prefs", name "zoom" and value
        // 150. Lines with fewer than two tabs are skipped.
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos)
            continue;
        // strtol gives 0 when no number follows the second tab. If a key and name repeat, the
        // later line wins.
        mKeys[line.substr(0, a)][line.substr(a + 1, b - a - 1)] =
            static_cast<PRInt32>(std::strtol(line.c_str() + b + 1, nullptr, 10));
    }
    return NS_OK;
}

nsresult Registry::GetKey(nsRegistryKey base, const PRUnichar* path, nsRegistryKey* key) {
    if (!path || !key)
        return NS_ERROR_NULL_POINTER;
    if (mPath.empty())
        return NS_ERROR_NOT_INITIALIZED;
    if (base != Common)
        return NS_ERROR_INVALID_ARG;
    // A key's handle is its 1-based position in mKeyIds, so the first key looked up gets 1 and 0
    // never names a key.
    const std::string name = nsMemory::ToUTF8(path);
    if (!mKeys.count(name))
        return NS_ERROR_FAILURE;
    auto it = std::find(mKeyIds.begin(), mKeyIds.end(), name);
    if (it == mKeyIds.end())
        it = mKeyIds.insert(mKeyIds.end(), name);
    *key = static_cast<nsRegistryKey>(it - mKeyIds.begin() + 1);
    return NS_OK;
}

nsresult Registry::AddKey(nsRegistryKey base, const PRUnichar* path, nsRegistryKey* key) {
    if (!path || !key)
        return NS_ERROR_NULL_POINTER;
    if (mPath.empty())
        return NS_ERROR_NOT_INITIALIZED;
    // The key is created with no values so that GetKey finds it. Save writes no line for a key
    // with no values.
    mKeys[nsMemory::ToUTF8(path)];
    return GetKey(base, path, key);
}

nsresult Registry::GetInt(nsRegistryKey key, const char* name, PRInt32* value) {
    if (!name || !value)
        return NS_ERROR_NULL_POINTER;
    // Valid handles run from 1 to mKeyIds.size(); the check comes before indexing with key - 1.
    if (key == 0 || key > mKeyIds.size())
        return NS_ERROR_INVALID_ARG;
    const auto& values = mKeys[mKeyIds[key - 1]];
    const auto it = values.find(name);
    if (it == values.end())
        return NS_ERROR_FAILURE;
    *value = it->second;
    return NS_OK;
}

nsresult Registry::SetInt(nsRegistryKey key, const char* name, PRInt32 value) {
    if (!name)
        return NS_ERROR_NULL_POINTER;
    if (key == 0 || key > mKeyIds.size())
        return NS_ERROR_INVALID_ARG;
    mKeys[mKeyIds[key - 1]][name] = value;
    return Save();
}

nsresult Registry::Save() {
    std::ostringstream text;
    for (const auto& [key, values] : mKeys)
        for (const auto& [name, value] : values)
            text << key << '\t' << name << '\t' << value << '\n';
    return PrivateFile::Replace(mPath, text.str()) ? NS_OK : NS_ERROR_FAILURE;
}
