// A stand-in for the desktop portal's file chooser on a private test bus:
//
//   fake_portal LOG MODE [URI]
//
// Owns org.freedesktop.portal.Desktop, prints "ready" once it does, and
// writes every OpenFile/SaveFile call it gets to LOG (method, parent, title,
// then each option as key=value, sorted by key) and "closed" when the
// request is closed. MODE says how it answers:
//   choose URI   Response 0 with uris [URI], sent before the call's reply (a
//                caller that listens only after the reply never hears it)
//   cancel       Response 1, also before the reply
//   other-path URI  replies with a request path of its own, then Response 0
//   hold         replies and never answers
//   vanish       replies and leaves the bus
//   no-chooser   has no FileChooser interface
#include <dbus/dbus.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Request handles are object paths built under this one, in the form
// kPortalPath/request/SENDER/TOKEN.
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kChooser = "org.freedesktop.portal.FileChooser";
const char* const kRequest = "org.freedesktop.portal.Request";

// Set once by main from argv: the log file, the mode word, and the URI that a successful Response
// carries. g_uri stays empty when no third argument is given.
std::string g_log, g_mode, g_uri;

// The file is reopened for append and closed again for every entry, so each call's lines are on
// disk before the next message is handled, and before _exit in vanish mode. A log that cannot be
// opened is skipped without notice.
void logLine(const std::string& line) {
    FILE* f = std::fopen(g_log.c_str(), "a");
    if (!f) return;
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

// A value as text: strings quoted, byte arrays as b"..." with \0 shown,
// structs in (), arrays in [].
std::string text(DBusMessageIter* it) {
    // Variants are unwrapped, so an option is logged by its inner value. For example, an option
    // holding a variant of true logs as "true", and an array of two strings logs as ["a", "b"].
    int type = dbus_message_iter_get_arg_type(it);
    switch (type) {
    case DBUS_TYPE_STRING:
    case DBUS_TYPE_OBJECT_PATH: {
        const char* s = nullptr;
        dbus_message_iter_get_basic(it, &s);
        return std::string("\"").append(s).append("\"");
    }
    case DBUS_TYPE_UINT32: {
        dbus_uint32_t u = 0;
        dbus_message_iter_get_basic(it, &u);
        return std::to_string(u);
    }
    case DBUS_TYPE_BOOLEAN: {
        dbus_bool_t b = 0;
        dbus_message_iter_get_basic(it, &b);
        return b ? "true" : "false";
    }
    case DBUS_TYPE_VARIANT: {
        DBusMessageIter inner;
        dbus_message_iter_recurse(it, &inner);
        return text(&inner);
    }
    case DBUS_TYPE_ARRAY:
    case DBUS_TYPE_STRUCT: {
        DBusMessageIter inner;
        dbus_message_iter_recurse(it, &inner);
        // Byte arrays are read as one fixed array, and each zero byte is written as \0, so a
        // NUL-terminated path sent as bytes shows its terminator in the log.
        if (type == DBUS_TYPE_ARRAY && dbus_message_iter_get_element_type(it) == DBUS_TYPE_BYTE) {
            const char* bytes = nullptr;
            int n = 0;
            dbus_message_iter_get_fixed_array(&inner, &bytes, &n);
            std::string s = "b\"";
            for (int i = 0; i < n; ++i) s += bytes[i] ? std::string(1, bytes[i]) : std::string("\\0");
            return s + "\"";
        }
        std::string s = type == DBUS_TYPE_ARRAY ? "[" : "(";
        // The first flag puts ", " between elements but not before the first; an empty container
        // gives "[]" or "()".
        for (bool first = true; dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID;
             dbus_message_iter_next(&inner), first = false)
            s += (first ? "" : ", ") + text(&inner);
        return s + (type == DBUS_TYPE_ARRAY ? "]" : ")");
    }
    default:
        // Any other type, such as int32, double or a dict entry, is shown only by its D-Bus type
        // code.
        return "type " + std::to_string(type);
    }
}

// A handle_token passes only if it is nonempty and every character is an ASCII letter, digit or
// underscore. For example, "abc_1" passes and "a-b" fails. The cast to unsigned char keeps isalnum
// defined for bytes above 127.
bool validToken(const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Takes ownership of m. The flush pushes each message out before the next is built, which is what
// makes the Response-before-reply order in choose and cancel hold on the wire.
void send(DBusConnection* c, DBusMessage* m) {
    dbus_connection_send(c, m, nullptr);
    dbus_connection_flush(c);
    dbus_message_unref(m);
}

// Emits Request.Response from path with signature (u, a{sv}). Only code 0 carries a "uris" entry:
// a variant of "as" holding the single g_uri. Any other code, such as 1 for cancel, sends an empty
// results dict.
void respond(DBusConnection* c, const std::string& path, dbus_uint32_t code, const std::string& uri) {
    DBusMessage* m = dbus_message_new_signal(path.c_str(), kRequest, "Response");
    DBusMessageIter args, results, entry, value, uris;
    dbus_message_iter_init_append(m, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &code);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &results);
    if (code == 0) {
        const char* key = "uris";
        const char* first = uri.c_str();
        dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &value);
        dbus_message_iter_open_container(&value, DBUS_TYPE_ARRAY, "s", &uris);
        dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &first);
        dbus_message_iter_close_container(&value, &uris);
        dbus_message_iter_close_container(&entry, &value);
        dbus_message_iter_close_container(&results, &entry);
    }
    dbus_message_iter_close_container(&args, &results);
    send(c, m);
}

// The method return holds one object path: the request handle the caller is told to watch.
void replyPath(DBusConnection* c, DBusMessage* call, const std::string& path) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    const char* p = path.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
    send(c, reply);
}

// OpenFile/SaveFile(s parent, s title, a{sv} options).
void chooserCall(DBusConnection* c, DBusMessage* call) {
    // Reads the arguments in order (parent, then title, then the options dict) and logs both
    // strings quoted, as text() renders them.
    DBusMessageIter it, dict;
    dbus_message_iter_init(call, &it);
    std::string parent = text(&it);
    dbus_message_iter_next(&it);
    std::string title = text(&it);
    dbus_message_iter_next(&it);
    dbus_message_iter_recurse(&it, &dict);
    std::map<std::string, std::string> options;
    std::string token;
    // The options go into a std::map, so the log lists them sorted by key whatever order the
    // caller used. A repeated key keeps its last value.
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&dict, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        // A valid handle_token is logged only as "valid". An invalid one is logged quoted, so a
        // non-string variant shows as invalid "". If the option is absent, token stays empty and
        // the path ends in "/".
        if (std::strcmp(key, "handle_token") == 0) {
            DBusMessageIter v;
            dbus_message_iter_recurse(&entry, &v);
            const char* s = "";
            if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&v, &s);
            token = s;
            options[key] = validToken(token) ? "valid" : "invalid \"" + token + "\"";
        } else {
            options[key] = text(&entry);
        }
    }
    std::string log = "method=" + std::string(dbus_message_get_member(call)) + "\nparent=" + parent +
                      "\ntitle=" + title;
    for (const auto& [key, value] : options) log += "\n" + key + "=" + value;
    logLine(log);

    // Unique bus names begin with ':'. Skipping that character and turning dots into underscores
    // maps ":1.42" to "1_42", so the path becomes kPortalPath/request/1_42/TOKEN, the path a
    // client can compute before calling.
    std::string sender = dbus_message_get_sender(call) + 1;
    for (char& ch : sender)
        if (ch == '.') ch = '_';
    std::string path = std::string(kPortalPath) + "/request/" + sender + "/" + token;
    // Here the signal goes out before the reply. Only a client that subscribed to the predicted
    // path before calling receives it.
    if (g_mode == "choose" || g_mode == "cancel") {
        respond(c, path, g_mode == "cancel" ? 1 : 0, g_uri);
        replyPath(c, call, path);
    } else if (g_mode == "other-path") {
        path = std::string(kPortalPath) + "/request/" + sender + "/portal_own_7";
        replyPath(c, call, path);
        usleep(100 * 1000);
        respond(c, path, 0, g_uri);
    } else {
        replyPath(c, call, path);
        if (g_mode == "vanish") _exit(0);
    }
}

// Answers the call with the given D-Bus error name and a fixed message.
void error(DBusConnection* c, DBusMessage* call, const char* name) {
    send(c, dbus_message_new_error(call, name, "not here"));
}

void handle(DBusConnection* c, DBusMessage* m) {
    // Signals, replies and errors that reach the connection are dropped without an answer.
    if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
    // Properties.Get is answered only for FileChooser's "version", with a uint32 4 in a variant.
    // Every other property or interface gets UnknownInterface, and in no-chooser mode every Get
    // does, which is how a caller learns there is no chooser.
    if (dbus_message_is_method_call(m, DBUS_INTERFACE_PROPERTIES, "Get")) {
        const char* interface = "";
        const char* property = "";
        dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                              DBUS_TYPE_INVALID);
        if (g_mode == "no-chooser" || std::strcmp(interface, kChooser) != 0 || std::strcmp(property, "version") != 0)
            return error(c, m, DBUS_ERROR_UNKNOWN_INTERFACE);
        DBusMessage* reply = dbus_message_new_method_return(m);
        DBusMessageIter args, value;
        dbus_uint32_t version = 4;
        dbus_message_iter_init_append(reply, &args);
        dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "u", &value);
        dbus_message_iter_append_basic(&value, DBUS_TYPE_UINT32, &version);
        dbus_message_iter_close_container(&args, &value);
        return send(c, reply);
    }
    // In no-chooser mode, OpenFile and SaveFile fall through to UnknownMethod at the end.
    if (g_mode != "no-chooser" &&
        (dbus_message_is_method_call(m, kChooser, "OpenFile") || dbus_message_is_method_call(m, kChooser, "SaveFile")))
        return chooserCall(c, m);
    // A Close on any path is logged with that path. A reply is sent only if the caller asked for
    // one.
    if (dbus_message_is_method_call(m, kRequest, "Close")) {
        logLine("closed " + std::string(dbus_message_get_path(m)));
        if (!dbus_message_get_no_reply(m)) send(c, dbus_message_new_method_return(m));
        return;
    }
    error(c, m, DBUS_ERROR_UNKNOWN_METHOD);
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 when LOG or MODE is missing, and with 1 when the bus or the name cannot be had.
    if (argc < 3) return 2;
    g_log = argv[1];
    g_mode = argv[2];
    if (argc > 3) g_uri = argv[3];
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* c = dbus_bus_get(DBUS_BUS_SESSION, &err);
    if (!c) return 1;
    // DO_NOT_QUEUE makes the request fail at once if another process owns the name, so the program
    // exits instead of waiting in the queue.
    if (dbus_bus_request_name(c, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        return 1;
    // A raw write to fd 1 bypasses stdio buffering, so a parent reading the pipe sees "ready" at
    // once, and only after the name is owned.
    if (write(1, "ready\n", 6) != 6) return 1;
    // A timeout of -1 blocks until there is I/O. The loop ends when the connection closes, and
    // each popped message is handled and then released.
    while (dbus_connection_read_write(c, -1)) {
        while (DBusMessage* m = dbus_connection_pop_message(c)) {
            handle(c, m);
            dbus_message_unref(m);
        }
    }
    return 0;
}
