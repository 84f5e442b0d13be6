package com.morvanex.util;

import java.io.File;
import java.nio.charset.StandardCharsets;

/**
 * Calibration data sets of a sensor file, through the native engineering-units
 * library.  A data set crosses as two rows of equal length: row 0 the volts,
 * row 1 the engineering-unit values.  Failures show as missing results (null,
 * 0, or nothing done); nothing is thrown from the native side.  An object must
 * not be used from two threads at once.
 *
 * The two int fields hold numbers of native objects, each checked at every
 * call: a number of the wrong kind, one left from a closed object (whose
 * native slot may serve another object by now) or another object's
 * collection is refused like a missing one, and closing such numbers closes
 * nothing.
 */
public class Caldera {
    static {
        NativeLibraries.load("caldera");
    }

    /** Native handle number of the engineering-units handle, 0 for none. */
    private int euLibHandle;
    /** Native handle number of the open data-set collection, 0 for none. */
    private int euDataSetHandle;
    /** URL of the sensor file opened by {@link #open()}. */
    private String sensorURLString;

    /**
     * A bridge on the sensor file at the given URL, for example
     * "drover:///path/sensor.xml?mode=\"r+\"".  Characters of the path that a
     * URL gives a meaning to ('%', '?', '#' and others) must be escaped; form
     * the URL of a file with {@link #sensorURL(File)}.
     */
    public Caldera(String sensorURL) {
        this.sensorURLString = sensorURL;
    }

    /**
     * The URL of a sensor file, opened for reading and writing and created
     * when missing: "drover://" with the file's absolute path, in which every
     * byte of its UTF-8 form other than letters, digits, '/', '-', '.', '_'
     * and '~' is escaped as %XX, so that the native URL splitter gives back
     * exactly this path ("pct%41.xml" stays itself, "q?x.xml" is not cut at
     * the '?').
     */
    public static String sensorURL(File file) {
        byte[] path = file.getAbsolutePath().getBytes(StandardCharsets.UTF_8);
        StringBuilder url = new StringBuilder("drover://");
        for (byte b : path) {
            int c = b & 0xFF;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
                    || c == '-' || c == '.' || c == '_' || c == '~') {
                url.append((char) c);
            } else {
                url.append('%').append(Character.toUpperCase(Character.forDigit(c >> 4, 16)))
                        .append(Character.toUpperCase(Character.forDigit(c & 0xF, 16)));
            }
        }
        return url.append("?mode=\"r+\"").toString();
    }

    public String getSensorURL() {
        return sensorURLString;
    }

    /** Opens the sensor file; a second call leaves the open collection. */
    public native void open();

    /** Writes the sensor file back and releases the native handles. */
    public native void close();

    /** The points of a data set, or null when there is none of that name. */
    public native double[][] get(String name);

    /** The names of all data sets, or null when the collection is not open. */
    public native String[] getIds();

    /** Adds a data set. */
    public native void set(String name, double[][] data);

    /** Replaces a data set. */
    public native void update(String name, double[][] data);

    /** Adds (add = true) or replaces a data set. */
    public native void setupdate(String name, double[][] data, boolean add);

    /** Removes a data set. */
    public native void remove(String name);

    /** The number of data sets, 0 when the collection is not open. */
    public native int getSize();

    /** Coefficients (ascending powers) of the polynomial through the points, or null. */
    public native double[] calcPolyCoefs(double[] x, double[] y);
}
