# viewer_gui_large.tcl --
#
#	Times the viewer on large recordings, on an X display (run.sh runs it
#	under Xvfb), each figure against a baseline or target of the same run:
#
#	- start to the first complete draw of LARGE (16 channels, 32 KiB
#	  scans, 8 GiB by default) without its min/max cache, as a rate,
#	  against `cat LARGE > /dev/null` run alternately with it (target: at
#	  least half the rate of cat);
#	- the same start with the cache, and that time scaled to 20 GiB of
#	  such a recording: the part that grows with the cache's records
#	  (the start with the cache less that of COARSE, whose cache holds a
#	  few hundred) scaled by the records, plus COARSE's (target under 1 s);
#	- Cancel clicked (xdotool) in the progress window while LARGE is
#	  reduced, and while the cache of MANY (a recording of tiny scans, so
#	  that its cache holds millions of records) is read: the time from
#	  the click to the window's closing (target under 200 ms);
#	- scroll steps ">", a zoom out and a zoom in over a range of 200 MB
#	  of COARSE (2 MiB scans, so that the full graphs are too coarse for
#	  such a range and every step reads it from the file), and ">" over
#	  200 MB of LARGE (drawn from the full graphs), each timed inside the
#	  program with the redraw (target under 300 ms).
#
#	Figures are the best (rates, start-up) or the worst (Cancel, steps)
#	of RUNS runs.
#
#	Usage: wish8.6 viewer_gui_large.tcl TRENDEL LARGE MANY COARSE ?RUNS?
#	The program runs in LARGE's folder, which must hold "tctables.txt".

package require Tk
wm withdraw .
fconfigure stdout -buffering line

lassign $argv trendel large many coarse runs
if {$runs eq ""} {
    set runs 3
}
set trendel [file normalize $trendel]
foreach v {large many coarse} {
    set $v [file normalize [set $v]]
}
set missed 0

proc cache_of {path} {
    return [file rootname $path].mm
}

source [file join [file dirname [info script]] viewer_control.tcl]

proc cat_time {path} {
    set t0 [clock microseconds]
    exec cat $path > /dev/null
    expr {[clock microseconds] - $t0}
}

proc best {values} {
    lindex [lsort -real $values] 0
}

proc worst {values} {
    lindex [lsort -real $values] end
}

proc fmt {values scale} {
    set out {}
    foreach v $values {
	lappend out [format %.1f [expr {$v * $scale}]]
    }
    join $out " "
}

proc verdict {good} {
    global missed
    if {$good} {
	return ok
    }
    incr missed
    return MISSED
}

# watch app --
#	Makes the viewer write when its progress window appears and when it
#	closes.  Sets cancel_at to the screen position of the window's
#	"Cancel" button, which is the same every time (the window is centred
#	over the main window, which stays where it is), from a window shown
#	while the viewer is idle: when a computation shows it, it is clicked
#	before its position is known to the program.
proc watch {app} {
    global cancel_at
    set cancel_at [send $app {
	progressbar 0.5 "0 of 1000000"
	update
	after 200
	update
	set b .progressbar.cancel
	set at [list [expr {[winfo rootx $b] + [winfo width $b] / 2}] \
		    [expr {[winfo rooty $b] + [winfo height $b] / 2}]]
	progressbar -1 ""
	update
	set at
    }]
    send $app {
	bind Toplevel <Map> {+
	    if {"%W" eq ".progressbar"} {
		puts "trendel: progress shown at [clock microseconds]"
		flush stdout
	    }
	}
	bind Toplevel <Destroy> {+
	    if {"%W" eq ".progressbar"} {
		puts "trendel: progress closed at [clock microseconds]"
		flush stdout
	    }
	}
    }
}

# open_in app chan path --
#	Loads path in the running viewer as its command line would and waits
#	for the draw.
proc open_in {app chan path} {
    send $app [list set c(cmdLineFile) $path]
    send -async $app {set useCmdLine 1; after idle do_open}
    expect $chan {^trendel: drawn at (\d+)$}
}

# cancel_load app chan path --
#	Loads path and clicks "Cancel" as soon as the progress window shows.
#	Returns the microseconds from the click to the window's closing.
proc cancel_load {app chan path} {
    global cancel_at
    # The pointer comes from elsewhere, so that the button sees it enter.
    exec xdotool mousemove 0 0
    send $app [list set c(cmdLineFile) $path]
    send -async $app {set useCmdLine 1; after idle do_open}
    expect $chan {^trendel: progress shown at (\d+)$}
    # A window just mapped may still be moving to its place, and a click
    # beside it is dropped (it holds the grab): no user is faster anyway.
    after 30
    # Timed from before xdotool starts: the click reaches the server while
    # it runs (a few ms on a quiet machine).
    set click [clock microseconds]
    exec xdotool mousemove {*}$cancel_at click 1
    lassign [expect $chan {^trendel: progress closed at (\d+)$}] closed
    expect $chan {^trendel: drawn at (\d+)$}
    if {[send $app {set c(cancelled)}] != 1} {
	return ""  ;# the load ended before the click came
    }
    expr {$closed - $click}
}

# cancel_figure what latencies --
#	Prints the Cancel figure of a list of latencies ("" for a load that
#	ended before the click).
proc cancel_figure {what latencies} {
    set done [lsearch -all -inline -not -exact $latencies ""]
    if {[llength $done] == 0} {
	puts "Cancel during $what: every load ended before the click came  MISSED"
	verdict 0
	return
    }
    puts [format "Cancel during %s: window closed %.1f ms after the click at most, %d of %d cancelled (< 200)  %s   runs: %s ms" \
	      $what [expr {[worst $done] / 1e3}] [llength $done] [llength $latencies] \
	      [verdict [expr {[worst $done] < 200000}]] [fmt $done 0.001]]
}

set gib [expr {[file size $large] / double(1 << 30)}]
set mb [expr {[file size $large] / 1e6}]
puts [format "large recording: %.1f GiB, 16 channels, 32 KiB scans" $gib]

# First draw without the cache, each run right after a cat of the file.
cat_time $large
set cats {}
set cold {}
for {set i 0} {$i < $runs} {incr i} {
    lappend cats [cat_time $large]
    file delete [cache_of $large]
    lassign [first_draw $trendel $large] chan us
    stop $chan
    lappend cold $us
}
set cat_rate [expr {$mb / ([best $cats] / 1e6) / 1e3}]
set draw_rate [expr {$mb / ([best $cold] / 1e6) / 1e3}]
puts [format "cat %.2f GB/s (%s ms)" $cat_rate [fmt $cats 0.001]]
puts [format "start to first draw, no cache: %.2f s, %.2f GB/s  ratio %.2f (>= 0.5)  %s   runs: %s s" \
	  [expr {[best $cold] / 1e6}] $draw_rate [expr {$draw_rate / $cat_rate}] \
	  [verdict [expr {$draw_rate >= 0.5 * $cat_rate}]] [fmt $cold 1e-6]]

# With the cache.  The time is scaled to 20 GiB by the records the cache
# holds; the part that does not grow with them (start-up, window, drawing)
# is that of COARSE, whose cache holds only some hundred records.
proc records {path} {
    set f [open [cache_of $path] rb]
    gets $f; gets $f; gets $f
    set n [expr {([file size [cache_of $path]] - [tell $f]) / 64}]
    close $f
    return $n
}
set warm {}
for {set i 0} {$i < $runs} {incr i} {
    lassign [first_draw $trendel $large] chan us
    stop $chan
    lappend warm $us
}
file delete [cache_of $coarse]
lassign [first_draw $trendel $coarse] chan us
stop $chan
set fixed {}
for {set i 0} {$i < $runs} {incr i} {
    lassign [first_draw $trendel $coarse] chan us
    if {$i < $runs - 1} {
	stop $chan
    }
    lappend fixed $us
}
set grows [expr {max(0, [best $warm] - [best $fixed])}]
# 32 KiB scans of 16 channels: one record per 32792 bytes.
set scaled [expr {([best $fixed] + $grows * (20.0 * (1 << 30) / 32792) / [records $large]) / 1e3}]
puts [format "start to first draw, with cache: %.1f ms (%d records); with a cache of some hundred records %.1f ms;\
	scaled to 20 GiB: %.0f ms (< 1000)  %s   runs: %s / %s ms" \
	  [expr {[best $warm] / 1e3}] [records $large] [expr {[best $fixed] / 1e3}] $scaled \
	  [verdict [expr {$scaled < 1000}]] [fmt $warm 0.001] [fmt $fixed 0.001]]

set app [app $chan]
watch $app

# Cancel while LARGE is reduced.
set latencies {}
for {set i 0} {$i < $runs} {incr i} {
    file delete [cache_of $large]
    lappend latencies [cancel_load $app $chan $large]
}
cancel_figure "the computation" $latencies

# Cancel while the cache of MANY is read: its first load writes the cache.
file delete [cache_of $many]
open_in $app $chan $many
set latencies {}
for {set i 0} {$i < $runs} {incr i} {
    lappend latencies [cancel_load $app $chan $many]
}
cancel_figure [format "a cache read (%.1f million records)" [expr {[records $many] / 1e6}]] $latencies

# step_times app script steps --
#	Microseconds of each of `steps` evaluations of script in the viewer,
#	the redraw included.
proc step_times {app script steps} {
    send $app [string map [list SCRIPT $script STEPS $steps] {
	update
	set times {}
	for {set k 0} {$k < STEPS} {incr k} {
	    lappend times [lindex [time {SCRIPT; update idletasks}] 0]
	}
	set times
    }]
}

# show_range app from megabytes size --
#	Shows that many megabytes of the loaded recording from the fraction
#	`from` on, in every display.
proc show_range {app from megabytes size} {
    set to [expr {$from + $megabytes * 1e6 / $size}]
    send $app [list apply {{from to} {
	global c
	lassign [GetPercentTime 1 $from $to] c(displayleft) c(displayright)
	refresh
	update
    }} $from $to]
}

foreach {path what} [list $coarse "2 MiB scans, read from the file" $large "32 KiB scans, from the full graphs"] {
    open_in $app $chan $path
    set size [file size $path]
    show_range $app 0.3 200 $size
    set scroll [step_times $app {.buttons.srs invoke} 10]
    show_range $app 0.3 100 $size
    set out [step_times $app {scroll_zoom zout} 1]
    show_range $app 0.3 400 $size
    set in [step_times $app {scroll_zoom zin} 1]
    set all [concat $scroll $out $in]
    puts [format "200 MB steps (%s): \">\" %s ms, zoom out %s ms, zoom in %s ms; slowest %.1f ms (< 300)  %s" \
	      $what [fmt $scroll 0.001] [fmt $out 0.001] [fmt $in 0.001] [expr {[worst $all] / 1e3}] \
	      [verdict [expr {[worst $all] < 300000}]]]
}

stop $chan
exit [expr {$missed > 0}]
