package zq.quillfen.mossvale;

/**
 * The host's diagnostics, written into the launcher's log. Every line passes
 * through the redaction of the access token first.
 */
final class HostLog {
    static final int DEBUG = 0;
    static final int INFO = 1;
    static final int WARN = 2;
    static final int ERROR = 3;

    private static String secret = "";
    // False once the launcher's log hook turned out to be missing (a host
    // run by a bare JVM); lines then go to standard error.
    private static boolean nativeSink = true;

    private HostLog() {}

    /** The text that never reaches a log line. */
    static void setSecret(String value) {
        secret = value == null ? "" : value;
    }

    static String redact(String text) {
        if (text == null || secret.isEmpty()) return text;
        return text.replace(secret, "***");
    }

    static void debug(String line) {
        write(DEBUG, line);
    }

    static void info(String line) {
        write(INFO, line);
    }

    static void warn(String line) {
        write(WARN, line);
    }

    static void error(String line) {
        write(ERROR, line);
    }

    private static void write(int level, String line) {
        String text = redact(line);
        if (nativeSink) {
            try {
                AppWrapper.nativeLog(level, text);
                return;
            } catch (UnsatisfiedLinkError e) {
                nativeSink = false;
            }
        }
        System.err.println("AppWrapper: " + text);
    }
}
