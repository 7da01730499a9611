/*
 * Turns one process-wide VM pointer into a JNIEnv for whichever thread asks, and builds class
 * lookup, string conversion and exception handling on it. setJavaVM has to run first; until then
 * getEnv yields null and lookups fail. Text crosses between C++ and Java as UTF-16 in both
 * directions, with the conversion to and from UTF-8 done here. Exceptions raised by the JNI calls
 * made here are cleared before returning, because most JNI functions may not be called while one
 * is pending.
 */
#include "engine/jni/JniHelper.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/core/Log.h"

namespace stage {

namespace {

// Atomic because getEnv may read it on one thread while setJavaVM changes it on another.
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches a thread that getEnv attached, when the thread ends.
struct ThreadAttachment {
    // Stays null on threads that were attached before getEnv ran, so Java's own threads are not
    // detached from here.
    JavaVM* vm = nullptr;
    ~ThreadAttachment()
    {
        // A VM forgotten or replaced since the attach no longer equals g_vm and is not called at
        // thread exit.
        if (vm && g_vm.load() == vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

constexpr char16_t REPLACEMENT_CHARACTER = 0xFFFD;

// Standard UTF-8 to UTF-16. NewStringUTF wants the VM's modified UTF-8, which
// differs for characters outside the BMP and rejects malformed bytes, so the
// text is converted here instead.
std::u16string utf8ToUtf16(const char* text)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t lead = *p;
        int extra = 0;
        uint32_t code = 0;
        // Smallest code point that needs this many bytes. It rejects overlong forms: C0 80 decodes
        // to 0, below 0x80, and becomes one U+FFFD.
        uint32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            ++p;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            // A stray continuation byte or a lead of F8 and above: skip just this byte and resume
            // at the next.
            out.push_back(REPLACEMENT_CHARACTER);
            ++p;
            continue;
        }
        int taken = 1;
        bool valid = true;
        for (; taken <= extra; ++taken) {
            // The terminating zero also fails this test, so a sequence cut short by the end of the
            // text never reads past it.
            if ((p[taken] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (p[taken] & 0x3F);
        }
        if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            // The lead and the continuation bytes read so far count as one bad character.
            out.push_back(REPLACEMENT_CHARACTER);
            p += taken;
            continue;
        }
        p += taken;
        if (code >= 0x10000) {
            // A surrogate pair carries 20 bits. U+1F600 leaves 0xF600 here: the high ten bits give
            // D83D, the low ten DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// Expects a code point up to 0x10FFFF that is not a surrogate; utf16ToUtf8 replaces lone
// surrogates before calling. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string utf16ToUtf8(const jchar* chars, jsize length)
{
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        uint32_t unit = chars[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as unpaired and becomes U+FFFD. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            uint32_t code = 0x10000 + ((unit - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            appendUtf8(out, code);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, REPLACEMENT_CHARACTER);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace

void JniHelper::setJavaVM(JavaVM* vm)
{
    g_vm.store(vm);
}

JavaVM* JniHelper::getJavaVM()
{
    return g_vm.load();
}

JNIEnv* JniHelper::getEnv()
{
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // Already attached: t_attachment is left alone, since whoever attached the thread decides when
    // to detach it.
    if (status == JNI_OK) return env;
    if (status != JNI_EDETACHED) {
        STAGE_LOG_ERROR("JniHelper: the VM refuses this thread (GetEnv %d)", static_cast<int>(status));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) {
        STAGE_LOG_ERROR("JniHelper: cannot attach this thread to the VM");
        return nullptr;
    }
    // Recorded only after a successful attach. Later calls on this thread get JNI_OK above and do
    // not attach again.
    t_attachment.vm = vm;
    return env;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature)
{
    // Reset first, so a failed lookup leaves null members rather than those of an earlier one.
    info = JniMethodInfo();
    if (!classPath || !methodName || !signature) return false;
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass found = env->FindClass(classPath);
    // A failed FindClass leaves an exception pending, which has to go before further JNI calls.
    if (!found || env->ExceptionCheck()) {
        env->ExceptionClear();
        STAGE_LOG("JniHelper: no class %s", classPath);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(found, methodName, signature);
    if (!method || env->ExceptionCheck()) {
        env->ExceptionClear();
        // The caller gets no classID on failure, so the reference is dropped here; on a natively
        // attached thread it would otherwise last until the detach.
        env->DeleteLocalRef(found);
        STAGE_LOG("JniHelper: no static method %s.%s%s", classPath, methodName, signature);
        return false;
    }
    info.env = env;
    info.classID = found;
    info.methodID = method;
    return true;
}

std::string JniHelper::jstring2string(jstring text)
{
    if (!text) return "";
    JNIEnv* env = getEnv();
    if (!env) return "";
    jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    // Null means the VM ran out of memory and left an exception pending.
    if (!chars) {
        env->ExceptionClear();
        return "";
    }
    std::string out = utf16ToUtf8(chars, length);
    env->ReleaseStringChars(text, chars);
    return out;
}

jstring JniHelper::newStringUTF(JNIEnv* env, const char* text)
{
    if (!env || !text) return nullptr;
    std::u16string units = utf8ToUtf16(text);
    // The length counts UTF-16 units, so a character outside the BMP counts as two.
    jstring made = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (!made) clearPendingException(env, "JniHelper: new string");
    return made;
}

void JniHelper::deleteLocalRef(JNIEnv* env, jobject ref)
{
    if (env && ref) env->DeleteLocalRef(ref);
}

bool JniHelper::clearPendingException(JNIEnv* env, const char* context)
{
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // ExceptionOccurred comes before the clear, which would lose the throwable; the clear comes
    // before the lookups below, which may not run with an exception pending.
    env->ExceptionClear();
    std::string text = "(no description)";
    if (thrown) {
        jclass throwableClass = env->FindClass("java/lang/Throwable");
        jmethodID toString = throwableClass ? env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;")
                                            : nullptr;
        if (toString) {
            auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            // toString can throw too; the placeholder text is then kept and the second exception
            // is cleared as well.
            if (!env->ExceptionCheck()) text = jstring2string(described);
            env->ExceptionClear();
            deleteLocalRef(env, described);
        } else {
            env->ExceptionClear();
        }
        deleteLocalRef(env, throwableClass);
        deleteLocalRef(env, thrown);
    }
    STAGE_LOG_ERROR("%s: Java exception %s", context ? context : "JniHelper", text.c_str());
    return true;
}

} // namespace stage
