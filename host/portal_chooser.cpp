// lyrena-portal-chooser: asks the desktop's file chooser portal (the
// FileChooser interface of org.freedesktop.portal.Desktop on the session bus)
// for one file name. The plug-in runs it as a child process, so that the host
// never waits for the user, and reads the answer from its standard output:
//
//   lyrena-portal-chooser open|save --title TITLE [--folder DIR] [--name NAME]
//                         [--filter TEXT PATTERN...]... [--parent x11:HEXID]
//
// Exit 0: the chosen absolute path and a newline on stdout. 1: cancelled: by
// the user, by SIGTERM, SIGINT or SIGHUP (the request is closed first), by a
// portal that went away, or an answer that names no local file. 2: usage.
// 3: no portal (no session bus, or no file chooser on it), known before any
// dialog opens, so that the caller can fall back to another chooser.
//
// The first --filter is the one selected; its patterns are globs. --name is the
// suggested name of a saved file. Nothing of the plug-in is linked in.
#include <dbus/dbus.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

enum Exit { kChosen = 0, kCancelled = 1, kUsage = 2, kNoPortal = 3 };

const char* const kPortalName = "org.freedesktop.portal.Desktop";
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kChooserInterface = "org.freedesktop.portal.FileChooser";
const char* const kRequestInterface = "org.freedesktop.portal.Request";

// A running portal answers the version question at once; a bus that has to
// start the portal first takes a second or two on a cold desktop. Longer means
// a hung service, and the caller is better off with another chooser.
constexpr int kProbeTimeoutMs = 3000;
// How often the wait for the user's answer looks at the stop flag.
constexpr int kPollMs = 200;

const char* const kUsageText =
    "usage: lyrena-portal-chooser open|save --title TITLE [--folder DIR] [--name NAME]\n"
    "                             [--filter TEXT PATTERN...]... [--parent x11:HEXID]\n";

struct Filter {
    std::string text;
    std::vector<std::string> patterns;
};

struct Request {
    bool save = false;
    bool hasTitle = false;
    std::string title, folder, name, parent;
    std::vector<Filter> filters;
};

// Set once we wait for the user: a stop signal then closes the dialog. Before
// that there is nothing to close and the handler just ends the program.
volatile sig_atomic_t g_waiting = 0;
volatile sig_atomic_t g_stop = 0;

void onStop(int) {
    if (!g_waiting) _exit(kCancelled);
    g_stop = 1;
}

struct MessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

struct Error {
    DBusError e;
    Error() { dbus_error_init(&e); }
    ~Error() { dbus_error_free(&e); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
};

// A private connection: closed before it is let go, as libdbus requires.
struct Connection {
    DBusConnection* c = nullptr;
    ~Connection() {
        if (!c) return;
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The portal names the parent window "x11:" and the window id in hex.
bool validParent(const std::string& p) {
    if (!startsWith(p, "x11:") || p.size() == 4 || p.size() > 4 + 8) return false;
    for (size_t i = 4; i < p.size(); ++i)
        if (!isHex(p[i])) return false;
    return true;
}

bool parseArgs(int argc, char** argv, Request& r, std::string& error) {
    if (argc < 2 || (std::strcmp(argv[1], "open") != 0 && std::strcmp(argv[1], "save") != 0)) {
        error = "first argument must be open or save";
        return false;
    }
    r.save = std::strcmp(argv[1], "save") == 0;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        bool known = option == "--title" || option == "--folder" || option == "--name" || option == "--filter" ||
                     option == "--parent";
        if (!known) {
            error = "unknown argument " + option;
            return false;
        }
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        std::string value = argv[++i];
        if (option == "--title") {
            r.title = value;
            r.hasTitle = true;
        } else if (option == "--folder") {
            r.folder = value;
        } else if (option == "--name") {
            r.name = value;
        } else if (option == "--parent") {
            if (!validParent(value)) {
                error = "--parent must be x11: and a window id in hex";
                return false;
            }
            r.parent = value;
        } else {
            Filter f{value, {}};
            while (i + 1 < argc && !startsWith(argv[i + 1], "--")) f.patterns.push_back(argv[++i]);
            if (f.patterns.empty()) {
                error = "--filter needs a text and at least one pattern";
                return false;
            }
            r.filters.push_back(std::move(f));
        }
    }
    if (!r.hasTitle) {
        error = "--title is missing";
        return false;
    }
    // D-Bus strings are UTF-8 (libdbus aborts on others); the folder goes as bytes.
    std::vector<const std::string*> texts = {&r.title, &r.name};
    for (const Filter& f : r.filters) {
        texts.push_back(&f.text);
        for (const std::string& p : f.patterns) texts.push_back(&p);
    }
    for (const std::string* t : texts)
        if (!dbus_validate_utf8(t->c_str(), nullptr) || t->find('\0') != std::string::npos) {
            error = "not UTF-8: " + *t;
            return false;
        }
    // The portal wants an absolute folder.
    if (!r.folder.empty() && r.folder[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) r.folder = std::string(cwd) + "/" + r.folder;
    }
    return true;
}

// The session bus's address. Where none is set we take the per-user bus if
// it exists and never let libdbus autolaunch one: a bus started for us would
// have no portal on it.
std::string sessionAddress() {
    const char* set = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (set && *set) return set;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return "";
    std::string socket = std::string(runtime) + "/bus";
    struct stat st;
    if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return "";
    char* escaped = dbus_address_escape_value(socket.c_str());
    if (!escaped) return "";
    std::string address = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return address;
}

bool connectSession(Connection& bus) {
    std::string address = sessionAddress();
    if (address.empty()) return false;
    Error err;
    bus.c = dbus_connection_open_private(address.c_str(), &err.e);
    if (!bus.c) return false;
    dbus_connection_set_exit_on_disconnect(bus.c, FALSE);
    return dbus_bus_register(bus.c, &err.e);
}

// Whether the portal is there and offers the file chooser: its version.
bool portalHasChooser(DBusConnection* c) {
    Message call(dbus_message_new_method_call(kPortalName, kPortalPath, DBUS_INTERFACE_PROPERTIES, "Get"));
    if (!call) return false;
    const char* interface = kChooserInterface;
    const char* property = "version";
    if (!dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                  DBUS_TYPE_INVALID))
        return false;
    Error err;
    Message reply(dbus_connection_send_with_reply_and_block(c, call.get(), kProbeTimeoutMs, &err.e));
    if (!reply) return false;
    DBusMessageIter it, value;
    if (!dbus_message_iter_init(reply.get(), &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT)
        return false;
    dbus_message_iter_recurse(&it, &value);
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_UINT32) return false;
    dbus_uint32_t version = 0;
    dbus_message_iter_get_basic(&value, &version);
    return version >= 1;
}

// ---- the options a{sv} of the call ----

bool openOption(DBusMessageIter* dict, const char* key, const char* signature, DBusMessageIter* entry,
                DBusMessageIter* value) {
    return dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, entry) &&
           dbus_message_iter_append_basic(entry, DBUS_TYPE_STRING, &key) &&
           dbus_message_iter_open_container(entry, DBUS_TYPE_VARIANT, signature, value);
}

bool closeOption(DBusMessageIter* dict, DBusMessageIter* entry, DBusMessageIter* value) {
    return dbus_message_iter_close_container(entry, value) && dbus_message_iter_close_container(dict, entry);
}

bool addString(DBusMessageIter* dict, const char* key, const std::string& text) {
    DBusMessageIter entry, value;
    const char* s = text.c_str();
    return openOption(dict, key, DBUS_TYPE_STRING_AS_STRING, &entry, &value) &&
           dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &s) && closeOption(dict, &entry, &value);
}

bool addBool(DBusMessageIter* dict, const char* key, bool on) {
    DBusMessageIter entry, value;
    dbus_bool_t b = on;
    return openOption(dict, key, DBUS_TYPE_BOOLEAN_AS_STRING, &entry, &value) &&
           dbus_message_iter_append_basic(&value, DBUS_TYPE_BOOLEAN, &b) && closeOption(dict, &entry, &value);
}

// A file name as the portal takes it: bytes (ay) with their closing NUL.
bool addBytes(DBusMessageIter* dict, const char* key, const std::string& text) {
    DBusMessageIter entry, value, bytes;
    const char* data = text.c_str();
    return openOption(dict, key, "ay", &entry, &value) &&
           dbus_message_iter_open_container(&value, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE_AS_STRING, &bytes) &&
           dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(text.size() + 1)) &&
           dbus_message_iter_close_container(&value, &bytes) && closeOption(dict, &entry, &value);
}

// One filter (sa(us)): its text and its patterns, each of kind 0 (a glob).
bool appendFilter(DBusMessageIter* into, const Filter& f) {
    DBusMessageIter filter, patterns;
    const char* text = f.text.c_str();
    if (!dbus_message_iter_open_container(into, DBUS_TYPE_STRUCT, nullptr, &filter) ||
        !dbus_message_iter_append_basic(&filter, DBUS_TYPE_STRING, &text) ||
        !dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &patterns))
        return false;
    for (const std::string& p : f.patterns) {
        DBusMessageIter pattern;
        dbus_uint32_t glob = 0;
        const char* s = p.c_str();
        if (!dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pattern) ||
            !dbus_message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &glob) ||
            !dbus_message_iter_append_basic(&pattern, DBUS_TYPE_STRING, &s) ||
            !dbus_message_iter_close_container(&patterns, &pattern))
            return false;
    }
    return dbus_message_iter_close_container(&filter, &patterns) && dbus_message_iter_close_container(into, &filter);
}

bool addFilters(DBusMessageIter* dict, const std::vector<Filter>& filters) {
    DBusMessageIter entry, value, list;
    if (!openOption(dict, "filters", "a(sa(us))", &entry, &value) ||
        !dbus_message_iter_open_container(&value, DBUS_TYPE_ARRAY, "(sa(us))", &list))
        return false;
    for (const Filter& f : filters)
        if (!appendFilter(&list, f)) return false;
    if (!dbus_message_iter_close_container(&value, &list) || !closeOption(dict, &entry, &value)) return false;
    return openOption(dict, "current_filter", "(sa(us))", &entry, &value) && appendFilter(&value, filters.front()) &&
           closeOption(dict, &entry, &value);
}

Message chooserCall(const Request& r, const std::string& token) {
    Message call(dbus_message_new_method_call(kPortalName, kPortalPath, kChooserInterface,
                                              r.save ? "SaveFile" : "OpenFile"));
    if (!call) return nullptr;
    DBusMessageIter args, dict;
    const char* parent = r.parent.c_str();
    const char* title = r.title.c_str();
    dbus_message_iter_init_append(call.get(), &args);
    bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent) &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title) &&
              dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict) &&
              addString(&dict, "handle_token", token) && addBool(&dict, "modal", true);
    if (ok && !r.filters.empty()) ok = addFilters(&dict, r.filters);
    if (ok && r.save && !r.name.empty()) ok = addString(&dict, "current_name", r.name);
    if (ok && !r.folder.empty()) ok = addBytes(&dict, "current_folder", r.folder);
    if (!ok || !dbus_message_iter_close_container(&args, &dict)) return nullptr;
    return call;
}

// ---- the answer ----

// Response(u response, a{sv} results): the first of results["uris"] when
// the response is 0 (the others are cancelled or failed).
bool chosenUri(DBusMessage* m, std::string& uri) {
    DBusMessageIter it, dict;
    if (!dbus_message_iter_init(m, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_UINT32) return false;
    dbus_uint32_t response = 1;
    dbus_message_iter_get_basic(&it, &response);
    if (response != 0 || !dbus_message_iter_next(&it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(&it) != DBUS_TYPE_DICT_ENTRY)
        return false;
    dbus_message_iter_recurse(&it, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, value, list;
        dbus_message_iter_recurse(&dict, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        if (std::strcmp(key, "uris") != 0) continue;
        if (!dbus_message_iter_next(&entry) || dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
            return false;
        dbus_message_iter_recurse(&entry, &value);
        if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_ARRAY ||
            dbus_message_iter_get_element_type(&value) != DBUS_TYPE_STRING)
            return false;
        dbus_message_iter_recurse(&value, &list);
        if (dbus_message_iter_get_arg_type(&list) != DBUS_TYPE_STRING) return false;
        const char* first = nullptr;
        dbus_message_iter_get_basic(&list, &first);
        uri = first;
        return true;
    }
    return false;
}

// file:///home/me/My%20Song.qlp -> /home/me/My Song.qlp. False for
// any other scheme or host, a broken escape, and an escaped NUL or line
// break: the caller reads one line.
bool localPath(const std::string& uri, std::string& path) {
    const size_t schemeLength = std::strlen("file://");
    if (uri.size() < schemeLength || strncasecmp(uri.c_str(), "file://", schemeLength) != 0) return false;
    size_t start = uri.find('/', schemeLength);
    if (start == std::string::npos) return false;
    std::string host = uri.substr(schemeLength, start - schemeLength);
    if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0) return false;
    path.clear();
    for (size_t i = start; i < uri.size(); ++i) {
        char c = uri[i];
        if (c == '?' || c == '#') return false;
        if (c != '%') {
            path += c;
            continue;
        }
        if (uri.size() - i < 3) return false;
        int hi = hexValue(uri[i + 1]), lo = hexValue(uri[i + 2]);
        if (hi < 0 || lo < 0) return false;
        char decoded = char(hi * 16 + lo);
        if (decoded == '\0') return false;
        path += decoded;
        i += 2;
    }
    return path.find('\n') == std::string::npos;
}

bool isSignal(DBusMessage* m, const char* interface, const char* member) {
    return dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_SIGNAL && dbus_message_is_signal(m, interface, member);
}

// NameOwnerChanged(name, old, new) of the portal with no new owner: it is gone.
bool portalGone(DBusMessage* m) {
    DBusMessageIter it;
    const char* parts[3] = {};
    if (!dbus_message_iter_init(m, &it)) return false;
    for (int i = 0; i < 3; ++i) {
        if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) return false;
        dbus_message_iter_get_basic(&it, &parts[i]);
        if (i < 2 && !dbus_message_iter_next(&it)) return false;
    }
    return std::strcmp(parts[0], kPortalName) == 0 && parts[2][0] == '\0';
}

bool addMatch(DBusConnection* c, const std::string& rule) {
    Error err;
    dbus_bus_add_match(c, rule.c_str(), &err.e);
    return !dbus_error_is_set(&err.e);
}

std::string responseRule(const std::string& handle) {
    return std::string("type='signal',sender='") + kPortalName + "',interface='" + kRequestInterface +
           "',member='Response',path='" + handle + "'";
}

// Asks the portal to take its dialog down; no answer awaited.
void closeRequest(DBusConnection* c, const std::string& handle) {
    Message close(dbus_message_new_method_call(kPortalName, handle.c_str(), kRequestInterface, "Close"));
    if (!close) return;
    dbus_message_set_no_reply(close.get(), TRUE);
    dbus_connection_send(c, close.get(), nullptr);
    dbus_connection_flush(c);
}

int printPath(const std::string& path) {
    std::string line = path + "\n";
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0)
        return kCancelled;  // nobody reads us any more
    return kChosen;
}

int choose(const Request& r) {
    Connection bus;
    if (!connectSession(bus) || !portalHasChooser(bus.c)) return kNoPortal;

    // The portal names the request object after our unique name and a token
    // of ours; listening there before the call catches an answer that comes
    // before the call's reply.
    const char* unique = dbus_bus_get_unique_name(bus.c);
    if (!unique) return kNoPortal;
    std::string sender = unique[0] == ':' ? unique + 1 : unique;
    for (char& ch : sender)
        if (ch == '.') ch = '_';
    std::string token = "lyrena_" + std::to_string(getpid());
    std::string handle = std::string(kPortalPath) + "/request/" + sender + "/" + token;
    std::string goneRule = std::string("type='signal',sender='") + DBUS_SERVICE_DBUS + "',interface='" +
                           DBUS_INTERFACE_DBUS + "',member='NameOwnerChanged',arg0='" + kPortalName + "'";
    if (!addMatch(bus.c, responseRule(handle)) || !addMatch(bus.c, goneRule)) return kNoPortal;

    Message call = chooserCall(r, token);
    if (!call) return kNoPortal;
    Error err;
    Message reply(dbus_connection_send_with_reply_and_block(bus.c, call.get(), DBUS_TIMEOUT_USE_DEFAULT, &err.e));
    DBusMessageIter it;
    if (!reply || !dbus_message_iter_init(reply.get(), &it) ||
        dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_OBJECT_PATH)
        return kNoPortal;
    const char* returned = nullptr;
    dbus_message_iter_get_basic(&it, &returned);
    // An older portal ignores the token and names the request itself.
    if (handle != returned) {
        handle = returned;
        if (!addMatch(bus.c, responseRule(handle))) {
            closeRequest(bus.c, handle);
            return kCancelled;
        }
    }

    g_waiting = 1;
    for (bool connected = true;;) {
        while (Message m{dbus_connection_pop_message(bus.c)}) {
            if (isSignal(m.get(), DBUS_INTERFACE_LOCAL, "Disconnected")) return kCancelled;
            if (isSignal(m.get(), DBUS_INTERFACE_DBUS, "NameOwnerChanged") && portalGone(m.get())) return kCancelled;
            if (!isSignal(m.get(), kRequestInterface, "Response") || !dbus_message_has_path(m.get(), handle.c_str()))
                continue;
            std::string uri, path;
            if (!chosenUri(m.get(), uri) || !localPath(uri, path)) return kCancelled;
            return printPath(path);
        }
        if (!connected) return kCancelled;
        if (g_stop) {
            closeRequest(bus.c, handle);
            return kCancelled;
        }
        connected = dbus_connection_read_write(bus.c, kPollMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    std::string error;
    if (!parseArgs(argc, argv, request, error)) {
        std::fprintf(stderr, "lyrena-portal-chooser: %s\n%s", error.c_str(), kUsageText);
        return kUsage;
    }
    // The parent ends us when the editor closes; a closed pipe is a failed
    // write, not a death.
    struct sigaction stop = {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    int result = choose(request);
    dbus_shutdown();
    return result;
}
