package com.morvanex.tests;

import com.morvanex.client.OrvelaClient;
import com.morvanex.util.Caldera;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.PrintStream;
import java.lang.reflect.Field;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;

/** The data-set bridge: handles, edge cases and a round trip through a real
 *  sensor file in the folder given as the first argument. */
public final class CalderaTest {
    static int field(Caldera c, String name) throws Exception {
        Field f = Caldera.class.getDeclaredField(name);
        f.setAccessible(true);
        return f.getInt(c);
    }

    static void setField(Caldera c, String name, int value) throws Exception {
        Field f = Caldera.class.getDeclaredField(name);
        f.setAccessible(true);
        f.setInt(c, value);
    }

    public static void main(String[] args) throws Exception {
        TestCase t = new TestCase();
        File dir = new File(args[0]);
        dir.mkdirs();
        File sensor = new File(dir, "sensor.xml");
        Files.deleteIfExists(sensor.toPath());
        String url = "drover://" + sensor.getAbsolutePath() + "?mode=\"r+\"";

        Caldera fresh = new Caldera(url);
        t.check("getSize before open is 0", fresh.getSize() == 0, "got " + fresh.getSize());
        t.check("getIds before open is null", fresh.getIds() == null, "not null");
        t.check("get before open is null", fresh.get("x") == null, "not null");
        fresh.close();
        t.check("close of a never-opened object leaves the fields",
                field(fresh, "euLibHandle") == 0 && field(fresh, "euDataSetHandle") == 0, "fields changed");

        Caldera c = new Caldera(url);
        c.open();
        int lib = field(c, "euLibHandle");
        int sets = field(c, "euDataSetHandle");
        t.check("open gives both handles", lib != 0 && sets != 0, "lib " + lib + ", sets " + sets);
        c.open();
        t.check("open twice keeps the handles",
                field(c, "euLibHandle") == lib && field(c, "euDataSetHandle") == sets, "handles changed");
        String[] empty = c.getIds();
        t.check("getIds of an empty collection is String[0]", empty != null && empty.length == 0,
                empty == null ? "null" : "length " + empty.length);
        t.check("get of a missing set is null", c.get("missing") == null, "not null");

        double[] coefs = c.calcPolyCoefs(new double[] {0, 1}, new double[] {1, 3});
        t.check("calcPolyCoefs({0,1},{1,3}) = {1,2}",
                coefs != null && coefs.length == 2 && coefs[0] == 1.0 && coefs[1] == 2.0,
                coefs == null ? "null" : java.util.Arrays.toString(coefs));
        t.check("calcPolyCoefs with a short y is null",
                c.calcPolyCoefs(new double[] {0, 1, 2}, new double[] {1, 3}) == null, "not null");

        c.set("three rows", new double[][] {{1}, {2}, {3}});
        t.check("set with three rows does nothing", c.getSize() == 0, "size " + c.getSize());
        c.set("uneven", new double[][] {{1, 2}, {2}});
        t.check("set with uneven rows does nothing", c.getSize() == 0, "size " + c.getSize());
        c.set("null rows", new double[][] {null, null});
        t.check("set with null rows does nothing", c.getSize() == 0, "size " + c.getSize());

        c.set("pt100", new double[][] {{0.1, 0.2, 0.3}, {10.0, 20.5, 31.25}});
        c.set("gauge", new double[][] {{1.0, 2.0}, {-5.0, 5.0}});
        t.check("two sets", c.getSize() == 2, "size " + c.getSize());
        double[][] got = c.get("gauge");
        t.check("get returns two rows of the point count",
                got != null && got.length == 2 && got[0].length == 2 && got[1].length == 2, "shape");
        c.update("gauge", new double[][] {{1.0, 2.0, 3.0}, {-5.0, 5.0, 15.0}});
        got = c.get("gauge");
        t.check("update replaces the points", got != null && got[0].length == 3, "not replaced");
        c.close();
        t.check("close clears the fields",
                field(c, "euLibHandle") == 0 && field(c, "euDataSetHandle") == 0, "fields left");

        Caldera again = new Caldera(url);
        again.open();
        String[] ids = again.getIds();
        t.check("reopened file lists both sets in name order",
                ids != null && ids.length == 2 && ids[0].equals("gauge") && ids[1].equals("pt100"),
                ids == null ? "null" : String.join(",", ids));
        double[][] pt = again.get("pt100");
        t.check("reopened set keeps its points", pt != null && pt[0].length == 3, "missing");
        if (pt != null && pt[0].length == 3) {
            t.equal("volts survive", 0.2, pt[0][1], 1e-6);
            t.equal("EU survive", 31.25, pt[1][2], 1e-6);
        }
        again.remove("gauge");
        t.check("remove drops a set", again.getSize() == 1, "size " + again.getSize());
        again.close();

        fileNamesThatAUrlWouldSplit(t, new File(dir, "names"));
        numbersThatAreNotTheObjectsOwn(t, dir);
        t.finish();
    }

    /** Handle numbers are checked for their kind, their age and their pairing:
     *  a number of the wrong kind, one whose object was closed (and whose slot
     *  now serves another object) or another object's collection is refused,
     *  and the method gives its failure result without touching anything. */
    static void numbersThatAreNotTheObjectsOwn(TestCase t, File dir) throws Exception {
        String urlA = Caldera.sensorURL(new File(dir, "a.xml"));
        String urlB = Caldera.sensorURL(new File(dir, "b.xml"));
        Files.deleteIfExists(new File(dir, "a.xml").toPath());
        Files.deleteIfExists(new File(dir, "b.xml").toPath());

        Caldera wrongKind = new Caldera(urlA);
        wrongKind.open();
        int sets = field(wrongKind, "euDataSetHandle");
        setField(wrongKind, "euLibHandle", sets);
        t.check("a data-set number as the EU handle: getSize is 0", wrongKind.getSize() == 0,
                "size " + wrongKind.getSize());
        t.check("a data-set number as the EU handle: calcPolyCoefs is null",
                wrongKind.calcPolyCoefs(new double[] {0, 1}, new double[] {1, 3}) == null, "not null");
        wrongKind.close();
        t.check("a data-set number as the EU handle: close clears the fields",
                field(wrongKind, "euLibHandle") == 0 && field(wrongKind, "euDataSetHandle") == 0, "fields left");

        Caldera old = new Caldera(urlA);
        old.open();
        int oldLib = field(old, "euLibHandle");
        int oldSets = field(old, "euDataSetHandle");
        old.close();
        Caldera b = new Caldera(urlB);
        b.open();
        b.set("kept", new double[][] {{1.0}, {2.0}});
        setField(old, "euLibHandle", oldLib);
        setField(old, "euDataSetHandle", oldSets);
        t.check("stale numbers: getSize is 0", old.getSize() == 0, "size " + old.getSize());
        old.close();
        t.check("stale numbers: closing them leaves the object now using the slots", b.getSize() == 1,
                "size " + b.getSize());

        Caldera a = new Caldera(urlA);
        a.open();
        int own = field(a, "euDataSetHandle");
        setField(a, "euDataSetHandle", field(b, "euDataSetHandle"));
        a.set("foreign", new double[][] {{1.0}, {2.0}});
        t.check("another object's collection: set does nothing", a.getSize() == 0 && b.getSize() == 1,
                "sizes " + a.getSize() + ", " + b.getSize());
        setField(a, "euDataSetHandle", own);
        a.close();
        b.close();
        Caldera again = new Caldera(urlB);
        again.open();
        String[] ids = again.getIds();
        t.check("the object using the slots still saves its own change",
                ids != null && ids.length == 1 && ids[0].equals("kept"), ids == null ? "null" : String.join(",", ids));
        again.close();
    }

    static void deleteTree(File f) {
        File[] children = f.listFiles();
        if (children != null) {
            for (File child : children) {
                deleteTree(child);
            }
        }
        f.delete();
    }

    static final String ONE_SET = "<DataSets formatter=\"calnest://DataSets\">\n"
            + "<DataSet ID=\"probe\" formatter=\"calnest://DataSet\">\n"
            + "<DataPoints formatter=\"calnest://DataPoints\">\n"
            + "<DataPoint formatter=\"calnest://DataPoint\">\n"
            + "<volts>1.000000</volts>\n<eus>2.000000</eus>\n"
            + "</DataPoint>\n</DataPoints>\n</DataSet>\n</DataSets>\n";

    /** The client lists the sensor file it is given, whatever characters its
     *  name holds, and touches no other file. */
    static void fileNamesThatAUrlWouldSplit(TestCase t, File root) throws Exception {
        deleteTree(root);  // what an earlier run left
        String[] names = {"pct%41.xml", "q?x.xml", "h#x.xml", "two words.xml", "a+b;c=d&e@f:g.xml"};
        for (int i = 0; i < names.length; ++i) {
            File dir = new File(root, Integer.toString(i));
            dir.mkdirs();
            File sensor = new File(dir, names[i]);
            Files.write(sensor.toPath(), ONE_SET.getBytes(StandardCharsets.US_ASCII));
            PrintStream saved = System.out;
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            System.setOut(new PrintStream(out, true, "UTF-8"));
            try {
                OrvelaClient.main(new String[] {sensor.getPath()});
            } finally {
                System.setOut(saved);
            }
            String printed = out.toString("UTF-8");
            t.check("the client reads " + names[i],
                    printed.contains(": 1 data sets") && printed.contains("  probe: 1 points"), printed);
            String[] files = dir.list();
            t.check("the client makes no other file beside " + names[i],
                    files != null && files.length == 1 && files[0].equals(names[i]),
                    files == null ? "null" : Arrays.toString(files));
            t.check(names[i] + " is left as it was",
                    new String(Files.readAllBytes(sensor.toPath()), StandardCharsets.US_ASCII).equals(ONE_SET),
                    "changed");
        }

        // A change made through the URL of such a name lands in that file.
        File dir = new File(root, "change");
        dir.mkdirs();
        File sensor = new File(dir, "pct%41 q?x#y.xml");
        Caldera c = new Caldera(Caldera.sensorURL(sensor));
        c.open();
        c.set("made", new double[][] {{1.0}, {2.0}});
        c.close();
        String[] files = dir.list();
        t.check("a set is saved in the file the URL was formed from",
                files != null && files.length == 1 && files[0].equals(sensor.getName())
                        && new String(Files.readAllBytes(sensor.toPath()), StandardCharsets.US_ASCII)
                                .contains("ID=\"made\""),
                files == null ? "null" : Arrays.toString(files));
    }
}
