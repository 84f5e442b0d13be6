# viewer_control.tcl --
#
#	What the viewer's GUI benchmarks share: starting the real viewer with
#	its time stamps on standard output (TRENDEL_TIMING), waiting for one of
#	them, finding its send name, and stopping it.  The stamps are the
#	viewer's own clock, so polling for them adds nothing to a figure.

# launch trendel path --
#	Starts the viewer program trendel on path, in path's folder.
#	Returns the channel and the wall clock of the start (microseconds).
proc launch {trendel path} {
    global env
    set env(TRENDEL_TIMING) 1
    set old [pwd]
    cd [file dirname $path]
    set t0 [clock microseconds]
    set chan [open |[list $trendel $path 2>@stderr] r]
    cd $old
    fconfigure $chan -blocking 0
    list $chan $t0
}

# expect chan pattern ?seconds? --
#	Waits for a line of the viewer's output that matches the regular
#	expression and returns the submatches.  Events are handled meanwhile:
#	the viewer may wait for this program's side of a send.
proc expect {chan pattern {seconds 300}} {
    set deadline [expr {[clock seconds] + $seconds}]
    while {[clock seconds] <= $deadline} {
	if {[gets $chan line] >= 0} {
	    if {[info exists ::env(GUI_BENCH_DEBUG)]} { puts "viewer: $line" }
	    set match [regexp -inline -- $pattern $line]
	    if {[llength $match] > 0} {
		return [lrange $match 1 end]
	    }
	} elseif {[eof $chan]} {
	    break
	} else {
	    update
	    after 2
	}
    }
    error "the viewer ended or timed out before \"$pattern\""
}

# first_draw trendel path ?seconds? --
#	Microseconds from starting the viewer on path to its first draw.
#	Returns {channel microseconds}; the viewer keeps running.
proc first_draw {trendel path {seconds 300}} {
    lassign [launch $trendel $path] chan t0
    if {[catch {expect $chan {^trendel: drawn at (\d+)$} $seconds} stamp]} {
	stop $chan
	error "the viewer ended or timed out before it drew $path"
    }
    list $chan [expr {[lindex $stamp 0] - $t0}]
}

proc stop {chan} {
    foreach p [pid $chan] {
	catch {exec kill $p}
    }
    catch {close $chan}
}

# app chan --
#	The send name of the viewer on that channel.
proc app {chan} {
    set viewer [lindex [pid $chan] 0]
    for {set i 0} {$i < 200} {incr i} {
	foreach name [winfo interps] {
	    if {[string match trendel* $name] && ![catch {send $name pid} other]
		    && $other == $viewer} {
		return $name
	    }
	}
	after 50
    }
    error "the viewer does not answer send"
}
