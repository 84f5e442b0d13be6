# viewer_gui_channels_bench.tcl --
#
#	Times the viewer on a recording of many channels, on an X display
#	(bench/viewer_gui/run.sh runs it under Xvfb), and prints each figure
#	against its target.  With the "All" assignment every display of the
#	default two-by-two layout draws every channel:
#
#	- a full redraw of the four displays (redraw_all_displays and the
#	  drawing itself, update idletasks);
#	- a scroll step, the ">" button: the new time range, the engine's
#	  computation for it, the master's range rectangle and the redraw;
#	  the mean of a run of steps and the slowest single step;
#	- the master redrawn (every channel over the whole file);
#	- the pointer entering a display: the channel list filled with its
#	  names and the master's rectangle moved to its value range (with
#	  the channels split, then with all channels in each display);
#	- the channel chooser opened on the master, laid out and drawn.
#
#	A target of "-" prints the figure without judging it (a baseline
#	build, or a figure that has a target only at another channel count).
#
#	Usage: wish8.6 viewer_gui_channels_bench.tcl TRENDEL RECORDING RUNS LABEL
#	           REDRAW-TARGET SCROLL-TARGET STEP-TARGET
#	All targets in milliseconds.  The program runs in the recording's
#	folder, which must hold "tctables.txt".  Exit status 1 when a target
#	is missed.

package require Tk
wm withdraw .
fconfigure stdout -buffering line

lassign $argv trendel recording runs label redraw_target scroll_target step_target
set trendel [file normalize $trendel]
set recording [file normalize $recording]
set missed 0

source [file join [file dirname [info script]] viewer_control.tcl]

# start --
#	Starts the viewer on the recording and waits until it has drawn.
#	Returns {channel milliseconds-to-first-draw}.
proc start {} {
    lassign [first_draw $::trendel $::recording 600] chan us
    list $chan [expr {$us / 1000.0}]
}

# report what milliseconds target detail --
#	Prints one figure; a number as target judges it.
proc report {what value target {detail ""}} {
    global missed label
    set verdict ""
    set goal ""
    if {$target ne "-"} {
	set goal "(target <= $target ms)"
	set verdict ok
	if {$value > $target} {
	    set verdict MISSED
	    incr missed
	}
    }
    puts [format "%-5s %-44s %9.1f ms  %-20s %-6s %s" $label $what $value $goal $verdict $detail]
}

# timed app script runs --
#	Times a script in the viewer, each run on its own; returns the list
#	of milliseconds.
proc timed {app script runs} {
    set times {}
    for {set i 0} {$i < $runs} {incr i} {
	lappend times [expr {[lindex [send $app [list time $script]] 0] / 1000.0}]
    }
    return $times
}

proc best {values} {
    lindex [lsort -real $values] 0
}

proc worst {values} {
    lindex [lsort -real $values] end
}

proc fmt {values} {
    join [lmap v $values {format %.0f $v}] " "
}

# The min/max cache of an earlier run would make the first draw a cached one.
file delete [file rootname $recording].mm
lassign [start] chan first
set app [app $chan]
send $app update
lassign [send $app {
    list $c(numberOfChannels) [llength $c(displays)] [winfo width .master.c] [winfo height .master.c]
}] channels displays width height
puts "$label: $channels channels, $displays displays, master ${width}x$height"
report "start to first draw, no cache" $first - "(the split layout)"

# enter_times app runs --
#	Times the pointer entering the first display after the last one.
proc enter_times {app runs} {
    set times {}
    for {set i 0} {$i < $runs} {incr i} {
	lappend times [expr {[send $app {
	    set first [lindex $c(displays) 0]
	    set last [lindex $c(displays) end]
	    area_enter $last
	    update idletasks
	    area_leave $last
	    lindex [time {area_enter $first; update idletasks}] 0
	}] / 1000.0}]
    }
    return $times
}

# With the channels split, the displays' value ranges differ: entering
# one moves the master's rectangle to its range.
set times [enter_times $app $runs]
report "pointer enters a display, channels split" [best $times] $step_target "runs: [fmt $times]"

send $app {
    set c(assign) all
    assign_channels
    redraw_all_displays
    update
}
set times [enter_times $app $runs]
report "pointer enters a display, all channels" [best $times] $step_target "runs: [fmt $times]"

set times [timed $app {redraw_all_displays; update idletasks} $runs]
report "full redraw, all channels in each display" [best $times] $redraw_target "runs: [fmt $times]"

set steps 5
set means {}
set slowest 0
for {set i 0} {$i < $runs} {incr i} {
    send $app {new_layout {{1 2} {3 4}}; update}
    set times [timed $app {.buttons.srs invoke; update idletasks} $steps]
    set sum 0
    foreach t $times {
	set sum [expr {$sum + $t}]
    }
    lappend means [expr {$sum / $steps}]
    set slowest [expr {max($slowest, [worst $times])}]
}
report "scroll step \">\" (mean of $steps)" [best $means] $scroll_target "runs: [fmt $means]"
report "slowest single scroll step" $slowest $step_target

set times [timed $app {redraw_master; update idletasks} $runs]
report "master redrawn" [best $times] $step_target "runs: [fmt $times]"

set times [timed $app {choose_channels .master.c 20 20; update idletasks} $runs]
send $app {destroy .cc}
report "channel chooser opened" [best $times] $step_target "runs: [fmt $times]"

catch {send -async $app exit}
after 500
catch {exec kill [lindex [pid $chan] 0]}
catch {close $chan}
exit [expr {$missed > 0}]
