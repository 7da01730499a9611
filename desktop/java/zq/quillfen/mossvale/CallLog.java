package zq.quillfen.mossvale;

import java.io.BufferedWriter;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * The record of what passed between the game and the host: one JSON object a
 * line, {"frame": N, "method": name, "args": [...]} for every call the host
 * receives ("result" added for calls that answer), and {"frame": N,
 * "callback": name, "args": [...]} for every answer it sends back. Each line
 * is flushed at once so the file is complete whenever the game stops. The
 * access token never appears: any argument or result equal to it, or holding
 * it, is written with the token replaced by "***".
 */
final class CallLog {
    private BufferedWriter out;
    private Path path;

    /** Starts a fresh file; false (logged) when it cannot be written. */
    boolean open(Path file) {
        close();
        path = file;
        try {
            Path parent = file.getParent();
            if (parent != null) Files.createDirectories(parent);
            out = Files.newBufferedWriter(file, StandardCharsets.UTF_8);
            return true;
        } catch (IOException e) {
            HostLog.error("cannot write the host call file '" + file + "': " + e.getMessage());
            out = null;
            return false;
        }
    }

    void close() {
        if (out == null) return;
        try {
            out.close();
        } catch (IOException e) {
            HostLog.error("cannot finish the host call file '" + path + "': " + e.getMessage());
        }
        out = null;
    }

    void call(long frame, String method, Object... args) {
        write(frame, "method", method, args, false, null);
    }

    void callWithResult(long frame, String method, Object result, Object... args) {
        write(frame, "method", method, args, true, result);
    }

    void callback(long frame, String name, Object... args) {
        write(frame, "callback", name, args, false, null);
    }

    private void write(long frame, String kind, String name, Object[] args, boolean hasResult, Object result) {
        if (out == null) return;
        StringBuilder line = new StringBuilder(96);
        line.append("{\"frame\": ").append(frame).append(", \"").append(kind).append("\": ")
            .append(HostJson.quote(name)).append(", \"args\": [");
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(", ");
            appendValue(line, args[i]);
        }
        line.append(']');
        if (hasResult) {
            line.append(", \"result\": ");
            appendValue(line, result);
        }
        line.append('}');
        try {
            out.write(line.toString());
            out.write('\n');
            out.flush();
        } catch (IOException e) {
            HostLog.error("cannot write the host call file '" + path + "': " + e.getMessage());
            close();
        }
    }

    private static void appendValue(StringBuilder line, Object value) {
        if (value == null) {
            line.append("null");
        } else if (value instanceof Boolean || value instanceof Integer || value instanceof Long) {
            line.append(value);
        } else {
            line.append(HostJson.quote(HostLog.redact(value.toString())));
        }
    }
}
