/*
 * Keeps profile preferences in memory as a map from name to a boolean, integer or string value,
 * and stores them in a per-profile text file of user_pref lines. UseProfileDirectory reads that
 * file through Parse and replaces the whole map, and SavePrefFile writes it back through
 * Serialize, to a given file or to the remembered directory. Each setter call and each loaded
 * entry is reported by name to every callback added with AddChangeCallback, in the order they were
 * added. A getter succeeds only when the name exists and holds the requested type.
 */
#include "browserlib/runtime/PrefService.h"

#include "platform/PrivateFile.h"

#include "browserlib/runtime/xpcom/LocalFile.h"
#include "browserlib/runtime/xpcom/nsMemory.h"

#include <cstdio>
#include <fstream>
#include <sstream>

NS_INTERFACE_MAP_BEGIN(PrefService)
NS_INTERFACE_MAP_ENTRY(nsIPref)
NS_INTERFACE_MAP_ENTRY(nsISupports)
NS_INTERFACE_MAP_END

namespace {
// Wraps text in double quotes and puts a backslash before quotes and backslashes, writing a
// newline as backslash-n so a value stays on one line; for example a"b becomes "a\"b". Unquote
// reverses this.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// Reads a quoted string at `i`; false when there is none.
bool Unquote(const std::string& line, size_t& i, std::string& out) {
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (i >= line.size() || line[i] != '"')
        return false;
    // Starts after the opening quote. A backslash takes the next character literally, except n,
    // which becomes a newline. Reaching the end of the line without a closing quote means there is
    // no string.
    for (++i; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            out += line[i] == 'n' ? '\n' : line[i];
        } else if (line[i] == '"') {
            ++i;
            return true;
        } else {
            out += line[i];
        }
    }
    return false;
}
} // namespace

// Writes one header comment line, then one user_pref line per entry in the map's sorted name
// order, for example user_pref("a.b", 3);.
std::string PrefService::Serialize(const std::map<std::string, Value>& prefs) {
    std::ostringstream out;
    out << "// Preferences of this profile, written by the browser library.\n";
    for (const auto& [name, v] : prefs) {
        out << "user_pref(" << Quote(name) << ", ";
        switch (v.type) {
        case Value::Type::Bool:
            out << (v.b ? "true" : "false");
            break;
        case Value::Type::Int:
            out << v.i;
            break;
        case Value::Type::String:
            out << Quote(v.s);
            break;
        }
        out << ");\n";
    }
    return out.str();
}

// Reads only lines that begin exactly with user_pref( and skips all others, comments and malformed
// lines included. After the name and any spaces and commas, the value is tried first as a quoted
// string, then as true or false, then as a decimal integer; a line that matches none is dropped. A
// later line with the same name overwrites an earlier one.
std::map<std::string, PrefService::Value> PrefService::Parse(const std::string& text) {
    std::map<std::string, Value> prefs;
    std::istringstream in(text);
    std::string line;
    const std::string head = "user_pref(";
    while (std::getline(in, line)) {
        if (line.compare(0, head.size(), head) != 0)
            continue;
        size_t i = head.size();
        std::string name;
        if (!Unquote(line, i, name))
            continue;
        while (i < line.size() && (line[i] == ' ' || line[i] == ','))
            ++i;
        Value v;
        std::string s;
        // Probes with a copy of the position, so a failed string read leaves i at the start of the
        // value for the other checks.
        size_t j = i;
        if (Unquote(line, j, s)) {
            v.type = Value::Type::String;
            v.s = s;
        } else if (line.compare(i, 4, "true") == 0 || line.compare(i, 5, "false") == 0) {
            v.type = Value::Type::Bool;
            v.b = line.compare(i, 4, "true") == 0;
        } else {
            char* end = nullptr;
            const long n = std::strtol(line.c_str() + i, &end, 10);
            if (end == line.c_str() + i)
                continue;
            v.type = Value::Type::Int;
            v.i = static_cast<int>(n);
        }
        prefs[name] = v;
    }
    return prefs;
}

nsresult PrefService::GetBoolPref(const char* name, PRBool* value) {
    if (!name || !value)
        return NS_ERROR_NULL_POINTER;
    // A missing name, or a value of another type, fails without touching *value, so the caller's
    // default survives.
    const auto it = mValues.find(name);
    if (it == mValues.end() || it->second.type != Value::Type::Bool)
        return NS_ERROR_FAILURE;
    *value = it->second.b;
    return NS_OK;
}

nsresult PrefService::SetBoolPref(const char* name, PRBool value) {
    if (!name)
        return NS_ERROR_NULL_POINTER;
    // operator[] creates the entry when it is absent; resetting it to a default Value first clears
    // whatever type and fields it held.
    Value& v = mValues[name];
    v = Value{};
    v.type = Value::Type::Bool;
    v.b = value;
    Changed(name);
    return NS_OK;
}

nsresult PrefService::GetIntPref(const char* name, PRInt32* value) {
    if (!name || !value)
        return NS_ERROR_NULL_POINTER;
    const auto it = mValues.find(name);
    if (it == mValues.end() || it->second.type != Value::Type::Int)
        return NS_ERROR_FAILURE;
    *value = it->second.i;
    return NS_OK;
}

nsresult PrefService::SetIntPref(const char* name, PRInt32 value) {
    if (!name)
        return NS_ERROR_NULL_POINTER;
    Value& v = mValues[name];
    v = Value{};
    v.type = Value::Type::Int;
    v.i = value;
    Changed(name);
    return NS_OK;
}

// On success the caller owns the returned copy of the string.
nsresult PrefService::CopyCharPref(const char* name, char** value) {
    if (!name || !value)
        return NS_ERROR_NULL_POINTER;
    const auto it = mValues.find(name);
    if (it == mValues.end() || it->second.type != Value::Type::String)
        return NS_ERROR_FAILURE;
    *value = nsMemory::CloneString(it->second.s);
    return NS_OK;
}

nsresult PrefService::SetCharPref(const char* name, const char* value) {
    if (!name || !value)
        return NS_ERROR_NULL_POINTER;
    Value& v = mValues[name];
    v = Value{};
    v.s = value;
    Changed(name);
    return NS_OK;
}

nsresult PrefService::SavePrefFile(nsIFile* file) {
    // A file with no path falls back to FileName in the profile directory; with neither there is
    // nowhere to write.
    std::string path = file ? LocalFile::PathOf(file) : std::string();
    if (path.empty()) {
        if (mDirectory.empty())
            return NS_ERROR_NOT_INITIALIZED;
        path = mDirectory + "/" + FileName;
    }
    // Replaced as a whole, never left half-written.
    return PrivateFile::Replace(path, Serialize(mValues)) ? NS_OK : NS_ERROR_FAILURE;
}

void PrefService::UseProfileDirectory(const std::string& directory) {
    mDirectory = directory;
    // A missing file reads as empty text and leaves no values. The previous profile's values are
    // replaced either way, and the callbacks hear only the names found in the new file.
    std::ifstream in(directory + "/" + FileName);
    std::ostringstream text;
    text << in.rdbuf();
    mValues = Parse(text.str());
    for (const auto& entry : mValues)
        Changed(entry.first);
}

void PrefService::AddChangeCallback(std::function<void(const std::string&)> callback) {
    mCallbacks.push_back(std::move(callback));
}

void PrefService::Changed(const std::string& name) {
    for (auto& callback : mCallbacks)
        callback(name);
}
