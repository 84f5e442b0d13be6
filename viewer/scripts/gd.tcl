# gd.tcl --
#
#	The viewer's main script: the main window with its master view and
#	displays, the navigation through a loaded recording (zoom modes,
#	scrolling, range selection, gain) and the viewer's dialogs.  The host
#	compiles it into trendel and sources it at start-up; every access to the
#	recording goes through the engine commands the host registers
#	(LoadFileStats, GetChannelData, ...).
#
#	All state lives in the global array c.  Keys ending in a window path
#	belong to one drawing area (the master is .master.c); see init for the
#	keys and their initial values.

# Program name, version and purpose as the About box shows them.
set trendel_version 1.0.0

# ----------------------------------------------------------------------
# Tooltips
# ----------------------------------------------------------------------

#----------------------------------------------------------------------
# bind_help --
#
#	Attaches a tooltip to a widget: after the pointer has rested on it
#	for a second a small yellow window shows the text.
#
# Results:
#	None.
#
# Side effects:
#	Stores the text in help($widget) and adds <Enter>/<Leave> bindings.
#----------------------------------------------------------------------

proc bind_help {widget text} {
    global help
    set help($widget) $text
    bind $widget <Enter> {+help_enter %W %X %Y}
    bind $widget <Leave> {+help_leave}
}

#----------------------------------------------------------------------
# help_enter, help_leave, help_show --
#
#	Pointer entry schedules the tooltip; any entry or exit since then
#	(active_object changed) cancels it.  Exit removes a shown tooltip.
#	The tooltip opens just beside the pointer (below and to the right,
#	or to the left and above where the screen ends): a window under the
#	pointer would take it from the widget, whose exit would close the
#	tooltip and whose entry would show it again, once a second.
#
# Results:
#	None.
#
# Side effects:
#	Increments active_object; creates or destroys the window .help.
#----------------------------------------------------------------------

proc help_enter {widget x y} {
    global active_object
    incr active_object
    after 1000 [list help_show $widget $x $y $active_object]
}

proc help_leave {} {
    global active_object
    incr active_object
    destroy .help
}

proc help_show {widget x y serial} {
    global active_object help
    if {$serial != $active_object || ![winfo exists $widget]
	    || ![info exists help($widget)]} {
	return
    }
    destroy .help
    toplevel .help
    wm overrideredirect .help 1
    wm transient .help [winfo toplevel $widget]
    wm withdraw .help
    frame .help.f -background black
    label .help.f.l -background "#eea" -text $help($widget) -justify left
    pack .help.f
    pack .help.f.l -padx 1 -pady 1
    # Where the pointer is now: it may have moved inside the widget since
    # it entered.
    lassign [winfo pointerxy $widget] px py
    if {$px < 0} {
	set px $x
	set py $y
    }
    update idletasks
    set w [winfo reqwidth .help]
    set h [winfo reqheight .help]
    set left [expr {$px + 12}]
    if {$left + $w > [winfo screenwidth .help]} {
	set left [expr {$px - 4 - $w}]
    }
    set top [expr {$py + 18}]
    if {$top + $h > [winfo screenheight .help]} {
	set top [expr {$py - 4 - $h}]
    }
    wm geometry .help +[expr {max(0, $left)}]+[expr {max(0, $top)}]
    wm deiconify .help
}

# ----------------------------------------------------------------------
# Small helpers
# ----------------------------------------------------------------------

#----------------------------------------------------------------------
# win_size --
#
#	Reads the size of a window.
#
# Results:
#	"width" or "height": that dimension in pixels; anything else: the
#	list {width height}.
#
# Side effects:
#	None.
#----------------------------------------------------------------------

proc win_size {w what} {
    switch -- $what {
	width	{ return [winfo width $w] }
	height	{ return [winfo height $w] }
	default	{ return [list [winfo width $w] [winfo height $w]] }
    }
}

#----------------------------------------------------------------------
# keep_on_screen --
#
#	Moves a top-level window placed at a pointer position so that all of
#	it lies on the screen: a chooser opened near the bottom or the right
#	edge would otherwise hide its buttons beyond the edge.
#
# Results:
#	None.
#
# Side effects:
#	May change the window's position.
#----------------------------------------------------------------------

proc keep_on_screen {w x y} {
    update idletasks
    set right [expr {[winfo screenwidth $w] - [winfo reqwidth $w]}]
    set bottom [expr {[winfo screenheight $w] - [winfo reqheight $w]}]
    set x [expr {max(0, min($x, $right))}]
    set y [expr {max(0, min($y, $bottom))}]
    wm geometry $w +$x+$y
}

#----------------------------------------------------------------------
# delete_c --
#
#	Removes every key of c that matches a glob pattern.
#
# Results:
#	None.
#
# Side effects:
#	Unsets elements of c.
#----------------------------------------------------------------------

proc delete_c {pattern} {
    global c
    array unset c $pattern
}

#----------------------------------------------------------------------
# set_colors --
#
#	Sets the fixed colour keys of c and the channel colour cycle.  The
#	table covers channels 0 to 269; set_channel_colors extends it for
#	larger files.
#
# Results:
#	None.
#
# Side effects:
#	Sets c(color,n) and the background and grid colour keys.
#----------------------------------------------------------------------

proc set_colors {} {
    global c
    set c(highlightcolor) "#444"
    set c(reversecolor) "#222"
    set c(namesbgcolor) black
    set c(dspbgcolor) black
    set c(masterbgcolor) black
    set c(dspaxiscolor) "#444"
    set c(masteraxiscolor) "#444"
    set_channel_colors 269
}

proc channel_color {n} {
    lindex {#844 #00f #0f0 #f00 #ef0 #0ff #f0f #800 #080 #880 #088 #888 #f80 #f08 #08f} [expr {$n % 15}]
}

proc set_channel_colors {last} {
    global c
    for {set n 0} {$n <= $last} {incr n} {
	if {![info exists c(color,$n)]} {
	    set c(color,$n) [channel_color $n]
	}
    }
}

#----------------------------------------------------------------------
# calc_running --
#
#	Tells whether an engine computation is in progress, that is whether
#	the progress window is open.  Event handlers that call the engine
#	check it: the progress report processes pending events, and a resize
#	or key press handled there must not start a second computation
#	inside the running one.  A refresh asked for meanwhile runs once the
#	computation has ended.
#
# Results:
#	1 while a computation runs, else 0.
#
# Side effects:
#	None.
#----------------------------------------------------------------------

proc calc_running {} {
    winfo exists .progressbar
}

proc master_width {} {
    winfo width .master.c
}

proc file_loaded {} {
    global c
    expr {$c(fileloaded) eq "yes"}
}

# ----------------------------------------------------------------------
# Start-up and the main window
# ----------------------------------------------------------------------

#----------------------------------------------------------------------
# install_dummy --
#
#	Outside the viewer (the script run in a plain wish) no engine
#	commands exist; this defines placeholders so that the window can be
#	built and looked at.  Inside the viewer it does nothing.
#
# Results:
#	None.
#
# Side effects:
#	May define global procedures named like the engine commands.
#----------------------------------------------------------------------

proc install_dummy {} {
    if {[llength [info commands LoadFileStats]] == 0} {
	proc ::LoadFileStats {args} { return 16 }
	proc ::GetChannelName {i} { return "Channel_$i" }
	proc ::CalculateTimeRange {args} { return "done" }
	proc ::GetChannelData {full ch w h args} {
	    return [list 0 [expr {10 * $ch}] $w $h]
	}
	proc ::GetPercentTime {args} { return "f f" }
	proc ::GetPixelOffsetTime {args} { return "o o" }
	proc ::GetMaxEU {args} { return 10 }
	proc ::GetYVoltage {fraction ch} { return "channel $ch : $fraction" }
	# Not part of the classic placeholder set, but init and the
	# drawing code call them; without them the script stops at start.
	proc ::UseChannelMapping {args} { return "" }
	proc ::IsDataPresent {args} { return 1 }
	proc ::GetMaxDisplayEU {args} { return 10 }
	proc ::IsValidPercentRange {args} { return 1 }
	proc ::StopCalc {args} { return "" }
	proc ::GetCursorValues {time channels} {
	    concat [list $time] [lrepeat [llength $channels] 0]
	}
	proc ::GetRangeStats {start end channels} {
	    concat 1 [lrepeat [llength $channels] [list 0 0 0 0 $start $start]]
	}
    }
    if {[llength [info commands GetFraction]] == 0} {
	proc ::GetFraction {args} { return 0.5 }
    }
}

#----------------------------------------------------------------------
# init --
#
#	Builds the main window: title, geometry, menu bar, channel list,
#	displays area, master view, button and read-out rows; binds the
#	sashes and keys; then opens the first file.
#
# Results:
#	None.
#
# Side effects:
#	Sets the initial state in c; creates every main window widget;
#	calls do_open.
#----------------------------------------------------------------------

proc init {} {
    global c tcl_precision active_object load_serial

    catch {wm iconify .@console}

    wm title . "Trendel"
    wm protocol . WM_DELETE_WINDOW do_quit
    wm geometry . "=1024x720+0+0"

    set c(hi,.master.c) 25.0
    set c(lo,.master.c) -25.0
    set c(diff,.master.c) 50.0
    set c(bottom,.master.c) $c(lo,.master.c)
    set c(top,.master.c) $c(hi,.master.c)
    set c(channels,.master.c) {}
    set c(x_undo_counter,.master.c) 0
    set tcl_precision 15
    set c(fileloaded) "no"
    set c(filepath) "../my_data"
    set c(filename) ""
    set c(zoom) "Y locked"
    set c(assign) "split"
    set c(displays) {}
    set c(time) ""
    set c(volt) ""
    set c(masterleft) ""
    set c(masterright) ""
    set c(displayleft) ""
    set c(displayright) ""
    set c(numberOfChannels) 0
    set c(refreshpending) 0
    # Areas that draw more channels than this draw them as one image.
    set c(imagelimit) 32
    set c(cursorA) ""
    set c(cursorB) ""
    set c(cursordrag) ""
    set c(measurearea) .master.c
    set_colors
    set active_object 0
    set load_serial 0
    UseChannelMapping 0

    build_menu

    update idletasks
    set width [win_size . width]
    set height [win_size . height]
    wm geometry . "=[expr {$width - 10}]x[expr {$height - 10}]+0+0"

    build_window
    update idletasks
    draw_mode
    set_bindings .master.c

    bind .mastersize <ButtonRelease-1> {resize_pane .master height %y}
    bind .ch_listsize <ButtonRelease-1> {resize_pane .ch_list width %x}
    bind .ch_list.c <Configure> {draw_mode}
    bind .displays <Configure> {update idletasks; refresh}
    bind .master <Configure> {update idletasks}

    bind_keys
    bind_cursor_keys
    focus .
    do_open
}

#----------------------------------------------------------------------
# build_menu --
#
#	Creates the menu bar .menu with the File, Window, Search and Help
#	menus.
#
# Results:
#	None.
#
# Side effects:
#	Creates .menu and its menus.
#----------------------------------------------------------------------

proc build_menu {} {
    frame .menu -relief raised -borderwidth 1
    pack .menu -side top -fill x

    menubutton .menu.file -text "File" -underline 0 -menu .menu.file.m
    menu .menu.file.m -tearoff 0
    .menu.file.m add command -label "Open ..." -command do_open
    .menu.file.m add command -label "Reload" -command do_reload
    .menu.file.m add command -label "Export ..." -command export_dialog
    .menu.file.m add separator
    .menu.file.m add command -label "Quit" -command do_quit

    menubutton .menu.window -text "Window" -underline 0 -menu .menu.window.m
    menu .menu.window.m -tearoff 0
    .menu.window.m add command -label "Choose Layout" -command choose_layout
    .menu.window.m add cascade -label "Zoom Mode" -menu .menu.window.m.zoom
    .menu.window.m add cascade -label "Assign Channels" -menu .menu.window.m.assign
    .menu.window.m add separator
    .menu.window.m add command -label "Measurements" -command show_measurements
    .menu.window.m add command -label "Clear Cursors" -command clear_cursors
    menu .menu.window.m.zoom -tearoff 0
    foreach mode {"Unlocked" "X locked" "Y locked"} {
	.menu.window.m.zoom add radiobutton -label $mode -value $mode \
	    -variable c(zoom) -command draw_mode
    }
    menu .menu.window.m.assign -tearoff 0
    .menu.window.m.assign add radiobutton -label "Empty displays" -value empty \
	-variable c(assign) -command reassign_channels
    for {set n 1} {$n <= 8} {incr n} {
	.menu.window.m.assign add radiobutton -label "$n per display" -value $n \
	    -variable c(assign) -command reassign_channels
    }
    .menu.window.m.assign add radiobutton -label "As master" -value master \
	-variable c(assign) -command reassign_channels
    .menu.window.m.assign add radiobutton -label "Split" -value split \
	-variable c(assign) -command reassign_channels
    .menu.window.m.assign add radiobutton -label "All" -value all \
	-variable c(assign) -command reassign_channels

    menubutton .menu.search -text "Search" -underline 0 -menu .menu.search.m
    menu .menu.search.m -tearoff 0
    .menu.search.m add command -label "Search" -state disabled

    menubutton .menu.help -text "Help" -underline 0 -menu .menu.help.m
    menu .menu.help.m -tearoff 0
    .menu.help.m add command -label "Help" -command help
    .menu.help.m add command -label "About" -command about

    pack .menu.file .menu.window .menu.search .menu.help -side left
}

#----------------------------------------------------------------------
# build_window --
#
#	Creates the channel list and its sash on the right, the read-out
#	row, master view, master sash and button row at the bottom, and the
#	displays area that the layout fills.
#
# Results:
#	None.
#
# Side effects:
#	Creates and packs .ch_list, .ch_listsize, .debug, .master,
#	.mastersize, .buttons and .displays.
#----------------------------------------------------------------------

proc build_window {} {
    global c

    frame .ch_list -width 120
    pack propagate .ch_list 0
    text .ch_list.t -relief raised -borderwidth 2 -background $c(namesbgcolor) \
	-width 1 -height 1 -wrap none -yscrollcommand channel_list_bar
    # The scroll bar appears beside the names when they do not all fit
    # (channel_list_bar); the mouse wheel scrolls the text itself.
    scrollbar .ch_list.s -orient vertical -command {.ch_list.t yview}
    canvas .ch_list.c -height 100 -borderwidth 0 -highlightthickness 0
    pack .ch_list.c -side bottom -fill x
    pack .ch_list.t -side top -fill both -expand 1
    foreach w {.ch_list.t .ch_list.s} {
	bind $w <Leave> channel_list_leave
    }
    frame .ch_listsize -width 6 -relief raised -borderwidth 2 \
	-cursor sb_h_double_arrow
    pack .ch_list -side right -fill y
    pack .ch_listsize -side right -fill y

    frame .debug
    foreach {name text var tip} {
	start "Start: " masterleft "Beginning of file timestamp"
	time "Time: " time "Timestamp of cursor position"
	volt "EU Value: " volt "Voltage of cursor position"
	stop "Stop: " masterright "End of file timestamp"
    } {
	label .debug.l$name -text $text
	entry .debug.$name -textvariable c($var) -state disabled -width 14
	pack .debug.l$name -side left
	pack .debug.$name -side left -expand 1 -fill x
	bind_help .debug.$name $tip
    }

    frame .master -height 200 -relief raised -borderwidth 2
    pack propagate .master 0
    # No border and no focus ring: canvas coordinates then start at the
    # window's edge and the drawing size is the window's size.
    canvas .master.c1 -background grey -borderwidth 0 -highlightthickness 0 -width 1
    canvas .master.c -background grey -borderwidth 0 -highlightthickness 0
    pack .master.c1 -side left -fill y
    pack .master.c -side left -fill both -expand 1

    frame .mastersize -height 6 -relief raised -borderwidth 2 \
	-cursor sb_v_double_arrow

    frame .buttons
    entry .buttons.left -textvariable c(displayleft) -width 16
    button .buttons.enterleft -text "Enter" -command enter_range
    pack .buttons.left .buttons.enterleft -side left
    bind_help .buttons.left "Start of display range"
    foreach {name text mode tip} {
	slf "<<<" slf "Scroll one page to the left"
	sls "<" sls "Scroll 1/5 of page to the left"
	zin "Zoom in" zin "Display smaller time range"
	refresh "Refresh" "" "Refresh Display"
	zout "Zoom out" zout "Display larger time range"
	srs ">" srs "Scroll 1/5 of a page to the right"
	srf ">>>" srf "Scroll one page to the right"
    } {
	if {$mode eq ""} {
	    button .buttons.$name -text $text -command refresh
	} else {
	    button .buttons.$name -text $text -command [list scroll_zoom $mode]
	}
	pack .buttons.$name -side left -expand 1 -fill x
	bind_help .buttons.$name $tip
    }
    button .buttons.enterright -text "Enter" -command enter_range
    entry .buttons.right -textvariable c(displayright) -width 16
    pack .buttons.enterright .buttons.right -side left
    bind_help .buttons.right "End of display range"
    foreach b {.buttons.enterleft .buttons.enterright} {
	bind_help $b "Force display redraw after\nchanging time range"
    }
    foreach e {.buttons.left .buttons.right} {
	bind $e <Return> enter_range
	bind $e <KP_Enter> enter_range
    }

    pack .debug -side bottom -fill x
    pack .master -side bottom -fill x
    pack .mastersize -side bottom -fill x
    pack .buttons -side bottom -fill x

    frame .displays
    pack .displays -side top -fill both -expand 1
}

#----------------------------------------------------------------------
# resize_pane --
#
#	Moves a sash: the pane (master frame or channel list) shrinks by
#	the pointer's offset inside the sash at the release (grows for a
#	negative offset).  A pane is kept at least 20 pixels wide or high
#	so that it can be dragged back.
#
# Results:
#	None.
#
# Side effects:
#	Reconfigures the pane's size.
#----------------------------------------------------------------------

proc resize_pane {pane what offset} {
    set size [expr {[winfo $what $pane] - $offset}]
    if {$size < 20} {
	set size 20
    }
    $pane configure -$what $size
}

#----------------------------------------------------------------------
# enter_range --
#
#	The "Enter" buttons: shows the display range typed into the two
#	entries.
#
# Results:
#	None.
#
# Side effects:
#	Engine time range; master rectangle; displays redrawn.
#----------------------------------------------------------------------

proc enter_range {} {
    if {![file_loaded] || [calc_running]} {
	return
    }
    CalculateTimeRange [.buttons.left get] [.buttons.right get] [master_width]
    recalc_master
    redraw_all_displays
}

#----------------------------------------------------------------------
# bind_keys --
#
#	Binds the scroll and zoom keys for all windows.  In an entry the
#	left and right arrows move the cursor instead.
#
# Results:
#	None.
#
# Side effects:
#	Adds bindings to the tag "all".
#----------------------------------------------------------------------

proc bind_keys {} {
    bind all <Key-Prior> {scroll_zoom srf}
    bind all <Key-Next> {scroll_zoom slf}
    bind all <Key-Left> {if {[winfo class %W] ne "Entry"} {scroll_zoom sls}}
    bind all <Key-Up> {scroll_zoom zout}
    bind all <Key-Right> {if {[winfo class %W] ne "Entry"} {scroll_zoom srs}}
    bind all <Key-Down> {scroll_zoom zin}
}

# ----------------------------------------------------------------------
# Opening, reloading and quitting
# ----------------------------------------------------------------------

#----------------------------------------------------------------------
# do_open --
#
#	Opens a recording: the command-line file when one is pending, else
#	the one chosen in the open dialog.  Loads its statistics, names and
#	times, draws the master and builds the two-by-two layout.
#
# Results:
#	None.  An engine error is raised again after the grab is released.
#
# Side effects:
#	Most of c; the window title; the displays area.
#----------------------------------------------------------------------

proc do_open {} {
    global c useCmdLine

    grab set .ch_list
    if {[catch {open_file} message options]} {
	catch {grab release .ch_list}
	return -options $options $message
    }
    update
    catch {grab release .ch_list}
}

proc open_file {} {
    global c useCmdLine load_serial

    if {$useCmdLine == 0 || ![file exists $c(cmdLineFile)]} {
	set path [tk_getOpenFile -title "Select Data File" \
		      -initialdir $c(filepath) -defaultextension "bin" \
		      -filetypes {{"Data File" {.bin}}}]
    } else {
	set path $c(cmdLineFile)
    }
    set useCmdLine 0
    if {$path eq "" || ![file exists $path]} {
	return
    }

    wm title . "Trendel - $path"
    set c(filename) $path
    set c(filepath) [file dirname $path]
    set n [LoadFileStats $path 0]
    set c(numberOfChannels) $n
    forget_cursors

    set c(hi,.master.c) [GetMaxEU]
    set c(lo,.master.c) [expr {-$c(hi,.master.c)}]
    set c(diff,.master.c) [expr {$c(hi,.master.c) - $c(lo,.master.c)}]
    set c(bottom,.master.c) $c(lo,.master.c)
    set c(top,.master.c) $c(hi,.master.c)
    delete_c name,*
    for {set i 1} {$i <= $n} {incr i} {
	set c(name,$i) [GetChannelName $i]
    }
    set_channel_colors $n

    set c(masterleft) [GetPercentTime 1 0]
    set c(masterright) [GetPercentTime 1 1]
    set c(displayleft) $c(masterleft)
    set c(displayright) [GetPercentTime 1 .01]

    # A load cut short with "Cancel" may leave no data (a cancelled read of
    # the min/max cache keeps nothing): that is no file without data.
    set c(cancelled) 0
    CalculateTimeRange $c(masterleft) $c(masterright) [master_width]
    if {[IsDataPresent] == 0 && !$c(cancelled)} {
	tk_messageBox -title "Trendel Message" -type ok \
	    -message "This file does not contain any data"
    }

    set channels {}
    for {set i 1} {$i <= $n} {incr i} {
	lappend channels $i
    }
    set c(channels,.master.c) $channels
    predraw_master
    set c(fileloaded) "yes"
    new_layout {{1 2} {3 4}}
    update
    catch {grab release .ch_list}
    redraw_master
    # The list shows the master's channels until the pointer first enters
    # a drawing area; from then on it follows the pointer.
    show_channel_names .master.c
    incr load_serial
    first_draw_report
}

#----------------------------------------------------------------------
# first_draw_report --
#
#	With the environment variable TRENDEL_TIMING set, writes the time
#	of each completed load ("trendel: drawn at MICROSECONDS", the wall
#	clock) to standard output, so that start-up can be timed from the
#	outside.
#
# Results:
#	None.
#
# Side effects:
#	May write one line to standard output.
#----------------------------------------------------------------------

proc first_draw_report {} {
    global env
    if {[info exists env(TRENDEL_TIMING)]} {
	catch {
	    puts stdout "trendel: drawn at [clock microseconds]"
	    flush stdout
	}
    }
}

#----------------------------------------------------------------------
# do_reload --
#
#	Reads the current file again without asking (the dialog when no
#	file is loaded).
#
# Results:
#	None.
#
# Side effects:
#	As do_open.
#----------------------------------------------------------------------

proc do_reload {} {
    global c useCmdLine
    set c(cmdLineFile) $c(filename)
    set useCmdLine 1
    do_open
}

proc do_quit {} {
    exit
}

# ----------------------------------------------------------------------
# Layout and channel assignment
# ----------------------------------------------------------------------

#----------------------------------------------------------------------
# new_layout --
#
#	Replaces the displays by those of a shape (a nested list: the
#	outer elements stacked top to bottom, the next level side by side,
#	and so on alternately), assigns the channels and shows the first
#	hundredth of the file.
#
# Results:
#	None.
#
# Side effects:
#	Destroys .lo and the old displays with their keys of c; creates the
#	new displays; engine time range; redraws.
#----------------------------------------------------------------------

proc new_layout {shape} {
    global c

    destroy .lo
    foreach child [winfo children .displays] {
	destroy $child
    }
    foreach display $c(displays) {
	catch {delete_c "*,$display"}
	catch {image delete traces$display}
    }
    set c(displays) {}
    new_layout_rec .displays $shape left 0
    update idletasks
    foreach display $c(displays) {
	set c(channels,$display) {}
	set c(x_undo_counter,$display) 0
    }
    set c(x_undo_counter,.master.c) 0
    assign_channels
    if {![file_loaded]} {
	return
    }
    set c(displayleft) $c(masterleft)
    set c(displayright) [GetPercentTime 1 .01]
    CalculateTimeRange $c(displayleft) $c(displayright) [master_width]
    recalc_master
    redraw_all_displays
}

#----------------------------------------------------------------------
# new_layout_rec --
#
#	Builds the frames of one node of a shape inside window: a
#	one-element shape is a display (gain slider, axis canvas, display
#	canvas), a longer one a frame whose elements alternate between
#	stacking and side by side.
#
# Results:
#	None.
#
# Side effects:
#	Creates frames; appends displays to c(displays) in depth-first
#	order.
#----------------------------------------------------------------------

proc new_layout_rec {window shape side counter} {
    global c

    set frame $window.$counter
    if {[llength $shape] == 1} {
	frame $frame -borderwidth 2 -relief raised
	pack $frame -side $side -fill both -expand 1
	pack propagate $frame 0
	set display $frame.c
	frame $frame.f
	pack $frame.f -side left -fill y
	scale $frame.f.s -orient vertical -from 8 -to 0 -showvalue 0 \
	    -digits 0 -resolution -1 -variable c(gainlog,$display) \
	    -command [list set_gain $display]
	pack $frame.f.s -side top -fill both -expand 1
	bind_help $frame.f.s "Zoom Y Scale"
	canvas $frame.c1 -background grey -borderwidth 0 -highlightthickness 0 -width 1
	pack $frame.c1 -side left -fill y
	canvas $display -background $c(dspbgcolor) -borderwidth 0 -highlightthickness 0 \
	    -width 1 -height 1
	pack $display -side left -fill both -expand 1
	set c(oldgain,$display) 100
	set c(gainlog,$display) 0
	set_bindings $display
	lappend c(displays) $display
	return
    }
    frame $frame
    pack $frame -side $side -fill both -expand 1
    if {$side eq "top"} {
	set inner left
    } else {
	set inner top
    }
    set n 0
    foreach element $shape {
	new_layout_rec $frame $element $inner [incr n]
    }
}

#----------------------------------------------------------------------
# assign_channels --
#
#	Distributes the file's channels over the displays by the rule in
#	c(assign), then sets every display's value range to the full range
#	of its channels.
#
# Results:
#	None.
#
# Side effects:
#	c(channels,display) of every display; value ranges and sliders.
#----------------------------------------------------------------------

proc assign_channels {} {
    global c

    if {![file_loaded]} {
	return
    }
    set n $c(numberOfChannels)
    set all {}
    for {set i 1} {$i <= $n} {incr i} {
	lappend all $i
    }
    set count [llength $c(displays)]
    switch -- $c(assign) {
	all {
	    foreach display $c(displays) {
		set c(channels,$display) $all
	    }
	}
	master {
	    foreach display $c(displays) {
		set c(channels,$display) $c(channels,.master.c)
	    }
	}
	empty {
	    foreach display $c(displays) {
		set c(channels,$display) {}
	    }
	}
	default {
	    foreach display $c(displays) {
		set c(channels,$display) {}
	    }
	    if {$count > 0} {
		if {$c(assign) eq "split"} {
		    set cpd [expr {($n + $count - 1) / $count}]
		} else {
		    set cpd $c(assign)
		}
		if {$cpd < 1} {
		    set cpd 1
		}
		for {set i 1} {$i <= $n} {incr i} {
		    set position [expr {($i - 1) / $cpd}]
		    if {$position < $count} {
			lappend c(channels,[lindex $c(displays) $position]) $i
		    }
		}
	    }
	}
    }
    calcEuForAllDisplays
}

#----------------------------------------------------------------------
# reassign_channels --
#
#	The "Assign Channels" menu: a new rule takes effect on the screen at
#	once, not only at the next redraw.
#
# Results:
#	None.
#
# Side effects:
#	As assign_channels; redraws the displays.
#----------------------------------------------------------------------

proc reassign_channels {} {
    assign_channels
    redraw_all_displays
}

#----------------------------------------------------------------------
# calcEuForDisplay, calcEuForAllDisplays --
#
#	Sets a drawing area's full value range from the largest value its
#	channels can take, and shows that range (gain slider back to 0).
#
# Results:
#	None.
#
# Side effects:
#	c(hi|lo|diff|bottom|top|gainlog,display); range history.
#----------------------------------------------------------------------

proc calcEuForDisplay {w} {
    global c
    set hi [GetMaxDisplayEU $c(channels,$w)]
    set c(hi,$w) $hi
    set c(lo,$w) [expr {-$hi}]
    set c(diff,$w) [expr {$hi - $c(lo,$w)}]
    new_xrange $w $c(lo,$w) $hi -noredraw
}

proc calcEuForAllDisplays {} {
    global c
    foreach display $c(displays) {
	calcEuForDisplay $display
    }
}

# ----------------------------------------------------------------------
# Drawing
# ----------------------------------------------------------------------

#----------------------------------------------------------------------
# ticks --
#
#	The value grid of an axis: spacing near aim pixels on a height of h
#	pixels showing bottom..top, in steps of 1, 2 or 5 times a power of
#	ten.
#
# Results:
#	The list of tick values, lowest first; empty for an empty span or
#	a window without height.
#
# Side effects:
#	None.
#----------------------------------------------------------------------

proc ticks {aim h bottom top} {
    set range [expr {double($top) - $bottom}]
    if {!($range > 0) || $h <= 0} {
	return {}
    }
    set k [expr {round(log10(($h / double($aim)) / $range))}]
    set dim [expr {1.0 / pow(10, $k)}]
    set p [expr {$h / ($range / $dim)}]
    if {$p > 1.5 * $aim} {
	set dim [expr {$dim / 2.0}]
    }
    if {$p < $aim / 1.5} {
	set dim [expr {$dim * 2.0}]
    }
    set first [expr {int($bottom / $dim + 0.5)}]
    set last [expr {int($top / $dim - 0.5)}]
    set values {}
    for {set i $first} {$i <= $last} {incr i} {
	lappend values [expr {$i * $dim}]
    }
    return $values
}

#----------------------------------------------------------------------
# draw_axis --
#
#	Draws the labels of an area's ticks on its axis canvas and the grid
#	lines on the area.
#
# Results:
#	None.
#
# Side effects:
#	Items on w and on w's axis canvas w1; may widen the axis canvas.
#----------------------------------------------------------------------

proc draw_axis {w values bottom top color axiswidth} {
    set axis ${w}1
    set font {{} 8}
    set widest 0
    foreach v $values {
	set width [font measure $font $v]
	if {$width > $widest} {
	    set widest $width
	}
    }
    if {$axiswidth eq ""} {
	$axis configure -width [expr {$widest + 8}]
	update idletasks
    } else {
	$axis configure -width $axiswidth
    }
    set h [winfo height $w]
    set width [winfo width $w]
    set range [expr {double($top) - $bottom}]
    foreach v $values {
	set y [expr {$h * (1 - ($v - $bottom) / $range)}]
	$axis create text $widest $y -anchor e -text $v -font $font
	$w create line 0 $y $width $y -fill $color -dash {2 2} -tags line
    }
}

#----------------------------------------------------------------------
# draw_traces --
#
#	Draws one trace per channel of a list; a channel whose coordinate
#	list holds fewer than two points draws nothing.
#
# Results:
#	None.
#
# Side effects:
#	Items tagged "chN" and "line" on w.
#----------------------------------------------------------------------

proc draw_traces {w full channels bottom top} {
    global c
    set width [winfo width $w]
    set h [winfo height $w]
    if {[llength $channels] > $c(imagelimit)
	    && [llength [info commands DrawChannelImage]] > 0} {
	draw_trace_image $w $full $channels $width $h $bottom $top
	return
    }
    foreach ch $channels {
	set coords [GetChannelData $full $ch $width $h $bottom $top]
	draw_trace $w $ch $coords
    }
}

proc draw_trace {w ch coords} {
    global c
    if {[llength $coords] > 3} {
	if {![info exists c(color,$ch)]} {
	    set c(color,$ch) [channel_color $ch]
	}
	# The coordinates go in as one list (no expansion into thousands of
	# arguments); bevelled joins cost the X server far less than the
	# default round ones and look the same on a one-pixel line.
	$w create line $coords -fill $c(color,$ch) -joinstyle bevel \
	    -tags [list ch$ch line trace]
    }
}

#----------------------------------------------------------------------
# draw_trace_image --
#
#	Draws the traces of many channels as one image over the area's grid
#	and range rectangle (DrawChannelImage): the same points as their
#	lines, but drawn by the engine, so that neither the drawing nor a
#	move of the range rectangle over hundreds of traces keeps the X
#	server busy.  The image is named traces followed by the area's path.
#
# Results:
#	None.
#
# Side effects:
#	The photo image; an image item tagged "traces", "trace" and "line".
#----------------------------------------------------------------------

proc draw_trace_image {w full channels width h bottom top} {
    global c
    set image traces$w
    if {$image ni [image names]} {
	image create photo $image
    }
    set pairs {}
    foreach ch $channels {
	if {![info exists c(color,$ch)]} {
	    set c(color,$ch) [channel_color $ch]
	}
	lappend pairs $ch $c(color,$ch)
    }
    DrawChannelImage $image $full $width $h $bottom $top $pairs
    $w create image 0 0 -anchor nw -image $image -tags [list traces trace line]
}

#----------------------------------------------------------------------
# redraw_display --
#
#	Redraws a display: grid, labels and the traces of its channels over
#	the display time range and its value range.
#
# Results:
#	None.
#
# Side effects:
#	Canvas items of the display and of its axis canvas.
#----------------------------------------------------------------------

proc redraw_display {d} {
    global c
    if {![file_loaded] || ![winfo exists $d]} {
	return
    }
    $d delete line
    ${d}1 delete all
    set bottom $c(bottom,$d)
    set top $c(top,$d)
    set values [ticks 20 [winfo height $d] $bottom $top]
    draw_axis $d $values $bottom $top $c(dspaxiscolor) ""
    if {[IsDataPresent] == 1 && $top > $bottom} {
	draw_traces $d 0 $c(channels,$d) $bottom $top
    }
    $d raise frame
    draw_cursors $d
}

proc redraw_all_displays {} {
    global c
    foreach display $c(displays) {
	redraw_display $display
    }
}

#----------------------------------------------------------------------
# predraw_master, redraw_master --
#
#	The master's grid over its full value range lo..hi (predraw_master
#	runs before the file counts as loaded, with a coarser grid), and
#	the full master with the traces of its channels over the whole
#	file.
#
# Results:
#	None.
#
# Side effects:
#	Canvas items of .master.c and .master.c1.
#----------------------------------------------------------------------

proc predraw_master {} {
    global c
    set w .master.c
    $w delete line
    .master.c1 delete all
    set values [ticks 50 [winfo height $w] $c(lo,$w) $c(hi,$w)]
    draw_axis $w $values $c(lo,$w) $c(hi,$w) grey 50
    $w raise frame
}

proc redraw_master {} {
    global c
    if {![file_loaded]} {
	return
    }
    set w .master.c
    $w delete line
    .master.c1 delete all
    set values [ticks 20 [winfo height $w] $c(lo,$w) $c(hi,$w)]
    draw_axis $w $values $c(lo,$w) $c(hi,$w) $c(masteraxiscolor) 50
    if {[IsDataPresent] == 1 && $c(hi,$w) > $c(lo,$w)} {
	draw_traces $w 1 $c(channels,$w) $c(lo,$w) $c(hi,$w)
    }
    $w raise frame
    draw_cursors $w
}

# ----------------------------------------------------------------------
# Navigation: range rectangle and mouse bindings
# ----------------------------------------------------------------------

#----------------------------------------------------------------------
# redraw_frame --
#
#	Places the range rectangle of a drawing area: the filled rectangle
#	and the four dashed lines through its edges across the whole area.
#
# Results:
#	None.
#
# Side effects:
#	Moves the items tagged rectangle, left, right, top and bottom.
#----------------------------------------------------------------------

proc redraw_frame {w left top right bottom} {
    set width [winfo width $w]
    set height [winfo height $w]
    # Only items that move are given new coordinates: the canvas redraws
    # every trace under a changed item, which with hundreds of channels
    # costs far more than the comparison.
    foreach {tag coords} [list rectangle [list $left $top $right $bottom] \
			      left [list $left 0 $left $height] \
			      right [list $right 0 $right $height] \
			      top [list 0 $top $width $top] \
			      bottom [list 0 $bottom $width $bottom]] {
	set now [$w coords $tag]
	if {[llength $now] != 4 || ![same_coords $now $coords]} {
	    $w coords $tag {*}$coords
	}
    }
}

proc same_coords {a b} {
    foreach u $a v $b {
	if {$u != $v} {
	    return 0
	}
    }
    return 1
}

#----------------------------------------------------------------------
# set_bindings --
#
#	Makes a canvas a drawing area: background, cursor, range rectangle
#	items, and the mouse bindings (channel names on entry, read-out on
#	motion, range selection with button 1, channel chooser on button 3).
#
# Results:
#	None.
#
# Side effects:
#	Items and bindings on w.
#----------------------------------------------------------------------

proc set_bindings {w} {
    global c

    if {$w eq ".master.c"} {
	$w configure -background $c(masterbgcolor) -cursor crosshair
    } else {
	$w configure -background $c(dspbgcolor) -cursor crosshair
    }
    $w create rectangle -2 -2 -2 -2 -fill $c(highlightcolor) -outline "" \
	-tags rectangle
    foreach edge {left right top bottom} {
	$w create line -2 -2 -2 -2 -fill red -dash {1 1} -tags [list $edge frame]
    }

    bind $w <Enter> [list area_enter $w]
    bind $w <Leave> [list area_leave $w]
    bind $w <ButtonPress-3> [list choose_channels $w %X %Y]
    bind $w <ButtonPress-1> [list area_press $w %x %y]
    bind $w <B1-Motion> [list area_drag $w %x %y]
    bind $w <Motion> [list area_motion $w %x %y]
    if {$w eq ".master.c"} {
	bind $w <ButtonRelease-1> [list master_release $w]
    } else {
	bind $w <ButtonRelease-1> [list display_release $w]
    }
    bind_cursor_mouse $w
}

proc area_enter {w} {
    global c
    if {![file_loaded]} {
	return
    }
    show_channel_names $w
    set c(bottom,.master.c) $c(bottom,$w)
    set c(top,.master.c) $c(top,$w)
    if {![calc_running]} {
	recalc_master
    }
}

#----------------------------------------------------------------------
# area_leave --
#
#	Pointer exit from a drawing area: empties the read-out and the
#	channel list.  A pointer on its way to the channel list (over the
#	list or its sash) keeps the names there, so that a list longer than
#	its window can be scrolled; leaving the list clears it then.
#
# Results:
#	None.
#
# Side effects:
#	c(time), c(volt); the channel list.
#----------------------------------------------------------------------

proc area_leave {w} {
    global c
    if {![pointer_at_channel_list]} {
	.ch_list.t delete 1.0 end
    }
    set c(time) ""
    set c(volt) ""
}

proc channel_list_leave {} {
    if {![pointer_at_channel_list]} {
	.ch_list.t delete 1.0 end
    }
}

proc pointer_at_channel_list {} {
    set w [winfo containing [winfo pointerx .] [winfo pointery .]]
    expr {$w eq ".ch_list" || $w eq ".ch_listsize" || [string match .ch_list.* $w]}
}

#----------------------------------------------------------------------
# show_channel_names --
#
#	Writes the names of a drawing area's channels into the channel
#	list, one per line in the channel's colour, and shows the first.
#
# Results:
#	None.
#
# Side effects:
#	Text and tags of .ch_list.t.
#----------------------------------------------------------------------

proc show_channel_names {w} {
    global c
    .ch_list.t delete 1.0 end
    # One insert of every line with its tag: with thousands of channels
    # this is many times faster than a line at a time.
    set lines {}
    foreach ch $c(channels,$w) {
	if {![info exists c(name,$ch)]} {
	    continue
	}
	lappend lines "$c(name,$ch)\n" $ch
	.ch_list.t tag configure $ch -foreground $c(color,$ch) \
	    -background $c(namesbgcolor)
    }
    if {[llength $lines] > 0} {
	.ch_list.t insert end {*}$lines
    }
    .ch_list.t yview moveto 0
}

#----------------------------------------------------------------------
# channel_list_bar --
#
#	The channel list's scroll command: sets its scroll bar and shows the
#	bar only while the names do not all fit.
#
# Results:
#	None.
#
# Side effects:
#	Packs or forgets .ch_list.s.
#----------------------------------------------------------------------

proc channel_list_bar {first last} {
    .ch_list.s set $first $last
    if {$first > 0 || $last < 1} {
	if {[winfo manager .ch_list.s] eq ""} {
	    pack .ch_list.s -side right -fill y -before .ch_list.t
	}
    } elseif {[winfo manager .ch_list.s] ne ""} {
	pack forget .ch_list.s
    }
}

proc area_press {w x y} {
    global c
    $w configure -background $c(reversecolor)
    set width [winfo width $w]
    set height [winfo height $w]
    switch -- $c(zoom) {
	"Y locked" { redraw_frame $w $x 1 $x [expr {$height - 1}] }
	"X locked" { redraw_frame $w 1 $y [expr {$width - 1}] $y }
	default    { redraw_frame $w $x $y $x $y }
    }
}

proc area_drag {w x y} {
    global c
    if {![file_loaded]} {
	return
    }
    lassign [$w coords rectangle] left top right bottom
    update idletasks
    if {$c(zoom) ne "X locked"} {
	if {$left > $x} {
	    set left $x
	} else {
	    set right $x
	}
    }
    if {$c(zoom) ne "Y locked"} {
	if {$top > $y} {
	    set top $y
	} else {
	    set bottom $y
	}
    }
    redraw_frame $w $left $top $right $bottom
    area_motion $w $x $y
}

#----------------------------------------------------------------------
# area_motion --
#
#	The read-out row: time and value under the pointer.
#
# Results:
#	None.
#
# Side effects:
#	c(time), c(volt).
#----------------------------------------------------------------------

proc area_motion {w x y} {
    global c
    if {![file_loaded] || [calc_running]} {
	return
    }
    set width [winfo width $w]
    set height [winfo height $w]
    if {$width <= 0 || $height <= 0} {
	return
    }
    set fx [expr {double($x) / $width}]
    set fy [expr {double($y) / $height}]
    if {$w eq ".master.c"} {
	set c(time) [GetPercentTime 1 $fx]
	set c(volt) [expr {$c(hi,$w) - $c(diff,$w) * $fy}]
    } else {
	set c(time) [GetPercentTime 0 $fx]
	set c(volt) [expr {$c(bottom,$w) + ($c(top,$w) - $c(bottom,$w)) * (1 - $fy)}]
    }
}

#----------------------------------------------------------------------
# rectangle_fractions --
#
#	Reads an area's range rectangle as fractions of its size, measured
#	from the top-left corner and clamped to the area.
#
# Results:
#	The list {x1 y1 x2 y2 left top right bottom}: pixels, then
#	fractions.
#
# Side effects:
#	Processes idle tasks so that the coordinates are current.
#----------------------------------------------------------------------

proc rectangle_fractions {w} {
    update idletasks
    lassign [$w coords rectangle] x1 y1 x2 y2
    set width [winfo width $w]
    set height [winfo height $w]
    if {$width <= 0} { set width 1 }
    if {$height <= 0} { set height 1 }
    set fractions {}
    foreach v [list $x1 $y1 $x2 $y2] size [list $width $height $width $height] {
	set f [expr {double($v) / $size}]
	# A drag may leave the area; the selection ends at its edges.
	if {$f < 0} { set f 0.0 }
	if {$f > 1} { set f 1.0 }
	lappend fractions $f
    }
    return [concat [list $x1 $y1 $x2 $y2] $fractions]
}

#----------------------------------------------------------------------
# master_release --
#
#	End of a selection on the master: a click centres the current span
#	on the clicked time, a drag selects a time range (unless "X
#	locked") and, with a vertical extent and not "Y locked", the value
#	range of every display.
#
# Results:
#	None.
#
# Side effects:
#	Display time range, engine time range, value ranges, redraws.
#----------------------------------------------------------------------

proc master_release {w} {
    global c
    if {![file_loaded] || [calc_running]} {
	return
    }
    lassign [rectangle_fractions $w] x1 y1 x2 y2 left top right bottom

    # "X locked" selects values only: the time range stays.
    if {$c(zoom) ne "X locked"} {
	if {abs($x1 - $x2) < 4} {
	    set half [expr {([GetFraction $c(displayright)] - [GetFraction $c(displayleft)]) / 2.0}]
	    lassign [GetPercentTime 1 [expr {$left - $half}] [expr {$left + $half}]] \
		c(displayleft) c(displayright)
	} else {
	    set c(displayleft) [GetPercentTime 1 $left]
	    set c(displayright) [GetPercentTime 1 $right]
	}
    }
    $w configure -background $c(masterbgcolor)
    if {$c(zoom) ne "X locked"} {
	CalculateTimeRange $c(displayleft) $c(displayright) [master_width]
	recalc_master
    }
    if {$c(zoom) ne "Y locked"} {
	set c(bottom,$w) [expr {$c(lo,$w) + $c(diff,$w) * (1 - $bottom)}]
	set c(top,$w) [expr {$c(lo,$w) + $c(diff,$w) * (1 - $top)}]
	if {abs($y2 - $y1) > 4} {
	    foreach display $c(displays) {
		new_xrange $display $c(bottom,$w) $c(top,$w) -noredraw
	    }
	}
	recalc_master
    }
    redraw_all_displays
}

#----------------------------------------------------------------------
# display_release --
#
#	End of a selection on a display: a click centres the time span
#	(and, unless "Y locked", the value span) on the clicked point; a
#	drag selects a time range for all displays (unless "X locked") and
#	a value range for this display (unless "Y locked").
#
# Results:
#	None.
#
# Side effects:
#	Display time range, engine time range, the display's value range,
#	redraws.
#----------------------------------------------------------------------

proc display_release {d} {
    global c
    if {![file_loaded] || [calc_running]} {
	return
    }
    lassign [rectangle_fractions $d] x1 y1 x2 y2 left top right bottom
    set oldbottom $c(bottom,$d)
    set oldtop $c(top,$d)
    set oldrange [expr {$oldtop - $oldbottom}]
    set click [expr {abs($x1 - $x2) < 4}]
    set valid [IsValidPercentRange 0 $left $right]

    if {$valid || $click} {
	set newbottom [expr {$oldbottom + $oldrange * (1 - $bottom)}]
	set newtop [expr {$oldbottom + $oldrange * (1 - $top)}]
    } else {
	set newbottom $oldbottom
	set newtop $oldtop
    }
    if {abs($y2 - $y1) < 4} {
	set centre $newtop
	set newbottom [expr {$centre - $oldrange / 2.0}]
	set newtop [expr {$centre + $oldrange / 2.0}]
	lassign [clamp_range $d $newbottom $newtop] newbottom newtop
    }

    # "X locked" selects values only: the time range stays.
    if {$c(zoom) ne "X locked"} {
	if {$click} {
	    lassign [GetPercentTime 0 [expr {$left - 0.5}] [expr {$left + 0.5}]] \
		c(displayleft) c(displayright)
	} elseif {$valid} {
	    set newleft [GetPercentTime 0 $left]
	    set c(displayright) [GetPercentTime 0 $right]
	    set c(displayleft) $newleft
	}
    }

    redraw_frame $d -2 -2 -2 -2
    $d configure -background $c(dspbgcolor)
    if {$c(zoom) ne "Y locked"} {
	new_xrange $d $newbottom $newtop -noredraw
	# As new_xrange kept it (a span too narrow is widened).
	set c(bottom,.master.c) $c(bottom,$d)
	set c(top,.master.c) $c(top,$d)
	recalc_master
    }
    if {$c(zoom) ne "X locked"} {
	CalculateTimeRange $c(displayleft) $c(displayright) [master_width]
	recalc_master
	redraw_all_displays
    } else {
	redraw_display $d
    }
}

#----------------------------------------------------------------------
# clamp_range --
#
#	Keeps a value span of a display within 1.5 times its full range,
#	moving it rather than shrinking it.
#
# Results:
#	The list {bottom top}.
#
# Side effects:
#	None.
#----------------------------------------------------------------------

proc clamp_range {d bottom top} {
    global c
    set limit [expr {1.5 * $c(hi,$d)}]
    set floor [expr {1.5 * $c(lo,$d)}]
    if {$top > $limit} {
	set bottom [expr {$bottom - ($top - $limit)}]
	set top $limit
    }
    if {$bottom < $floor} {
	set top [expr {$top - ($bottom - $floor)}]
	set bottom $floor
    }
    list $bottom $top
}

#----------------------------------------------------------------------
# recalc_master --
#
#	Keeps the display time range inside the file and places the
#	master's range rectangle over the display time range and the value
#	span in the master's bottom and top keys.
#
# Results:
#	None.
#
# Side effects:
#	May change the display range (engine range, redraw); moves the
#	master's rectangle.
#----------------------------------------------------------------------

proc recalc_master {} {
    global c
    if {![file_loaded]} {
	return
    }
    set w .master.c
    if {[compareTime $c(displayleft) $c(masterleft)] < 0
	    || ([compareTime $c(displayleft) $c(displayright)] > 0
		&& [compareTime $c(displayright) $c(masterleft)] >= 0)} {
	set c(displayleft) $c(masterleft)
	CalculateTimeRange $c(displayleft) $c(displayright) [master_width]
	redraw_all_displays
    }
    if {[compareTime $c(displayright) $c(masterright)] > 0
	    || [compareTime $c(displayright) $c(displayleft)] < 0} {
	set c(displayright) $c(masterright)
	CalculateTimeRange $c(displayleft) $c(displayright) [master_width]
	redraw_all_displays
    }
    set width [winfo width $w]
    set height [winfo height $w]
    set left [expr {int($width * [GetFraction $c(displayleft)])}]
    set right [expr {int($width * [GetFraction $c(displayright)])}]
    set bottom [expr {int($height * ($c(hi,$w) - $c(bottom,$w)) / $c(diff,$w))}]
    set top [expr {int($height * ($c(hi,$w) - $c(top,$w)) / $c(diff,$w)) - 1}]
    redraw_frame $w $left $top $right $bottom
    update idletasks
}

#----------------------------------------------------------------------
# compareTime --
#
#	Compares two time stamps days:hours:minutes:seconds (missing
#	trailing fields count as 0, a stamp without a number as 0).
#
# Results:
#	1, -1 or 0 as t1 is later, earlier or the same.
#
# Side effects:
#	None.
#----------------------------------------------------------------------

proc compareTime {t1 t2} {
    set a [time_seconds $t1]
    set b [time_seconds $t2]
    expr {$a > $b ? 1 : ($a < $b ? -1 : 0)}
}

proc time_seconds {t} {
    set fields [list 0 0 0 0]
    set n 0
    foreach part [split $t :] {
	if {$n >= 4 || ![string is double -strict $part]} {
	    break
	}
	lset fields $n $part
	incr n
    }
    lassign $fields d h m s
    expr {86400.0 * $d + 3600.0 * $h + 60.0 * $m + $s}
}

# ----------------------------------------------------------------------
# Navigation: scrolling, zoom mode, value ranges and gain
# ----------------------------------------------------------------------

#----------------------------------------------------------------------
# scroll_zoom --
#
#	A scroll or zoom step of the display time range: slf, sls, srs and
#	srf move a page or a fifth of one, zin shows the middle half, zout
#	twice the span around the same centre.
#
# Results:
#	None.
#
# Side effects:
#	Display time range, engine range, master rectangle, displays.
#----------------------------------------------------------------------

proc scroll_zoom {mode} {
    global c
    if {![file_loaded] || [calc_running]} {
	return
    }
    switch -- $mode {
	slf	{ set f {-1 0} }
	sls	{ set f {-0.2 0.8} }
	zin	{ set f {0.25 0.75} }
	zout	{ set f {-0.5 1.5} }
	srs	{ set f {0.2 1.2} }
	srf	{ set f {1 2} }
	default	{ return }
    }
    lassign [GetPercentTime 0 {*}$f] c(displayleft) c(displayright)
    CalculateTimeRange $c(displayleft) $c(displayright) [master_width]
    recalc_master
    redraw_all_displays
}

#----------------------------------------------------------------------
# refresh --
#
#	Recomputes and redraws everything for the display time range (the
#	"Refresh" button and every resize of the displays area).  During a
#	computation it only notes that a refresh is due.
#
# Results:
#	None.
#
# Side effects:
#	Engine range; all drawing areas.
#----------------------------------------------------------------------

proc refresh {} {
    global c
    if {![file_loaded]} {
	return
    }
    if {[calc_running]} {
	set c(refreshpending) 1
	return
    }
    CalculateTimeRange $c(displayleft) $c(displayright) [master_width]
    recalc_master
    redraw_all_displays
    redraw_master
}

#----------------------------------------------------------------------
# draw_mode --
#
#	Shows the zoom mode as arrows on the square canvas .ch_list.c (a
#	horizontal arrow: time can be selected, a vertical one: values),
#	which opens the mode chooser when clicked.
#
# Results:
#	None.
#
# Side effects:
#	c(zoom) when a mode is given; destroys .ms; items on .ch_list.c.
#----------------------------------------------------------------------

proc draw_mode {{mode ""}} {
    global c
    if {$mode ne ""} {
	set c(zoom) $mode
	update idletasks
	destroy .ms
    }
    set canvas .ch_list.c
    set s [winfo width $canvas]
    if {$s < 2} {
	set s [winfo reqwidth .ch_list]
    }
    if {[winfo height $canvas] != $s || [$canvas cget -height] != $s} {
	$canvas configure -height $s
    }
    draw_arrows $canvas $c(zoom) $s
    bind $canvas <ButtonRelease-1> {draw_mode_select %X %Y}
}

proc draw_arrows {canvas mode s} {
    set first [expr {int(0.1 * $s)}]
    set second [expr {int(0.9 * $s)}]
    set head [expr {int(0.1 * $s)}]
    set half [expr {int(0.5 * $s)}]
    $canvas delete arrows
    if {$mode ne "X locked"} {
	$canvas create line $first $half $second $half -width 5 -arrow both \
	    -arrowshape [list $head $head $head] -tags arrows
    }
    if {$mode ne "Y locked"} {
	$canvas create line $half $first $half $second -width 5 -arrow both \
	    -arrowshape [list $head $head $head] -tags arrows
    }
}

#----------------------------------------------------------------------
# draw_mode_select --
#
#	The zoom mode chooser .ms: one picture per mode; releasing the
#	button on one selects it.  Its bottom-right corner lies at the
#	screen position (x, y).
#
# Results:
#	None.
#
# Side effects:
#	Creates .ms with the focus and a grab.
#----------------------------------------------------------------------

proc draw_mode_select {x y} {
    destroy .ms
    toplevel .ms
    wm title .ms "Choose Zoom Mode"
    foreach mode {"Unlocked" "X locked" "Y locked"} {
	set name .ms.[string map {" " ""} [string tolower $mode]]
	canvas $name -width 100 -height 100 -relief raised -borderwidth 2 \
	    -highlightthickness 0
	pack $name -side left -padx 10 -pady 10
	draw_arrows $name $mode 100
	bind $name <ButtonPress-1> [list $name configure -relief sunken]
	bind $name <ButtonRelease-1> [list draw_mode $mode]
    }
    update idletasks
    set left [expr {$x - [winfo reqwidth .ms]}]
    set top [expr {$y - [winfo reqheight .ms]}]
    if {$left < 0} { set left 0 }
    if {$top < 0} { set top 0 }
    wm geometry .ms +$left+$top
    update idletasks
    focus .ms
    catch {grab set .ms}
}

#----------------------------------------------------------------------
# new_xrange --
#
#	Sets a drawing area's value range and records it in its history;
#	a span narrower than the highest gain shows is widened around its
#	centre (widen_range).  Options: -nogainset keeps the gain slider
#	where it is, -noredraw skips the redraw.
#
# Results:
#	None.
#
# Side effects:
#	c(bottom|top|gainlog|oldgain,w); history; may redraw w.
#----------------------------------------------------------------------

proc new_xrange {w bottom top args} {
    global c
    lassign [widen_range $w $bottom $top] bottom top
    if {![info exists c(x_undo_counter,$w)]} {
	set c(x_undo_counter,$w) 0
    }
    set n [incr c(x_undo_counter,$w)]
    set c(x_undo,$n,$w) [list $bottom $top]
    # Entries past the new one belong to an abandoned branch of history.
    for {set k [expr {$n + 1}]} {[info exists c(x_undo,$k,$w)]} {incr k} {
	unset c(x_undo,$k,$w)
    }
    set c(bottom,$w) $bottom
    set c(top,$w) $top
    if {"-nogainset" ni $args} {
	set_gain_value $w
    }
    if {"-noredraw" ni $args} {
	redraw_display $w
    }
}

#----------------------------------------------------------------------
# widen_range --
#
#	Keeps a value span of a drawing area at least as wide as the gain
#	slider's top (gain 8) shows: the full range divided by 10^8.  A
#	selection narrower than that (a drag at high gain in "X locked" or
#	"Unlocked" mode) is widened to that span around its centre.  Narrower
#	spans could not be told apart: the bounds, printed with 15
#	significant digits for the engine and the axis, would come out
#	equal or nearly so, and the trace would lose its scale.
#
# Results:
#	The list {bottom top}.
#
# Side effects:
#	None.
#----------------------------------------------------------------------

proc widen_range {w bottom top} {
    global c
    if {![info exists c(diff,$w)] || !($c(diff,$w) > 0)} {
	return [list $bottom $top]
    }
    set least [expr {$c(diff,$w) / 1e8}]
    if {$top - $bottom >= $least} {
	return [list $bottom $top]
    }
    set centre [expr {($top + $bottom) / 2.0}]
    list [expr {$centre - $least / 2.0}] [expr {$centre + $least / 2.0}]
}

#----------------------------------------------------------------------
# set_gain_value --
#
#	Moves a display's gain slider to match its value range: the slider
#	reads log10 of the magnification over the full range.  The value
#	set counts as the gain last applied, so that the slider's own
#	callback for it changes nothing.
#
# Results:
#	None.
#
# Side effects:
#	c(gainlog,w), c(oldgain,w).
#----------------------------------------------------------------------

proc set_gain_value {w} {
    global c
    set span [expr {$c(top,$w) - $c(bottom,$w)}]
    if {$span > 0 && [info exists c(diff,$w)] && $c(diff,$w) > 0} {
	set c(gainlog,$w) [expr {log10($c(diff,$w) / $span)}]
    } else {
	set c(gainlog,$w) 0
    }
    set c(oldgain,$w) $c(gainlog,$w)
}

#----------------------------------------------------------------------
# undo_xrange, redo_xrange --
#
#	Step back or forward through a drawing area's value-range history.
#
# Results:
#	None.
#
# Side effects:
#	The area's value range, slider and drawing.
#----------------------------------------------------------------------

proc undo_xrange {w} {
    global c
    if {![info exists c(x_undo_counter,$w)] || $c(x_undo_counter,$w) <= 1} {
	return
    }
    set n [incr c(x_undo_counter,$w) -1]
    lassign $c(x_undo,$n,$w) c(bottom,$w) c(top,$w)
    set_gain_value $w
    redraw_display $w
}

proc redo_xrange {w} {
    global c
    if {![info exists c(x_undo_counter,$w)]} {
	return
    }
    set n [expr {$c(x_undo_counter,$w) + 1}]
    if {![info exists c(x_undo,$n,$w)]} {
	return
    }
    set c(x_undo_counter,$w) $n
    lassign $c(x_undo,$n,$w) c(bottom,$w) c(top,$w)
    set_gain_value $w
    redraw_display $w
}

#----------------------------------------------------------------------
# set_gain --
#
#	The gain slider: magnifies the display's value span by 10^gainlog
#	over its full range, around the current centre.  Moves of less
#	than 0.2 from the gain last applied are ignored.
#
# Results:
#	None.
#
# Side effects:
#	The display's value range (redrawn), master rectangle.
#----------------------------------------------------------------------

proc set_gain {w gainlog} {
    global c
    if {![info exists c(oldgain,$w)] || ![info exists c(diff,$w)]} {
	return
    }
    if {abs($gainlog - $c(oldgain,$w)) < 0.2} {
	return
    }
    set c(oldgain,$w) $gainlog
    if {![file_loaded]} {
	return
    }
    set range [expr {$c(diff,$w) / pow(10, $gainlog)}]
    set top [expr {($c(top,$w) + $c(bottom,$w) + $range) / 2.0}]
    set bottom [expr {($c(top,$w) + $c(bottom,$w) - $range) / 2.0}]
    lassign [clamp_range $w $bottom $top] bottom top
    new_xrange $w $bottom $top -nogainset
    set c(bottom,.master.c) $bottom
    set c(top,.master.c) $top
    recalc_master
}

# ----------------------------------------------------------------------
# Cursors and measurements
# ----------------------------------------------------------------------
#
#	Two time cursors, A and B, are vertical lines across the master and
#	every display at their times (c(cursorA), c(cursorB): time texts of
#	sample sets, empty when not placed).  The keys "a" and "b" place them
#	under the pointer, the middle button drags them, and the window
#	.measure shows the channels' values at both and the statistics of the
#	range between them, as the engine reads them from the recording
#	(GetCursorValues, GetRangeStats).

# The colour of a cursor: neither is one of the channel colours.
proc cursor_color {which} {
    expr {$which eq "A" ? "white" : "#c8a0ff"}
}

proc is_drawing_area {w} {
    global c
    expr {$w eq ".master.c" || $w in $c(displays)}
}

#----------------------------------------------------------------------
# area_time --
#
#	The time at pixel column x of a drawing area: of the whole file on
#	the master, of the display time range on a display.
#
# Results:
#	A time text; empty for an area without width.
#
# Side effects:
#	None.
#----------------------------------------------------------------------

proc area_time {w x} {
    set width [winfo width $w]
    if {$width <= 0} {
	return ""
    }
    set f [expr {min(1.0, max(0.0, double($x) / $width))}]
    GetPercentTime [expr {$w eq ".master.c" ? 1 : 0}] $f
}

#----------------------------------------------------------------------
# cursor_x --
#
#	The pixel column of a time on a drawing area.
#
# Results:
#	The column, which may lie outside the area; empty when the area
#	spans no time.
#
# Side effects:
#	None.
#----------------------------------------------------------------------

proc cursor_x {w t} {
    global c
    if {$w eq ".master.c"} {
	set left [time_seconds $c(masterleft)]
	set right [time_seconds $c(masterright)]
    } else {
	set left [time_seconds $c(displayleft)]
	set right [time_seconds $c(displayright)]
    }
    if {$right <= $left} {
	return ""
    }
    expr {int(round([winfo width $w] * ([time_seconds $t] - $left) / ($right - $left)))}
}

#----------------------------------------------------------------------
# draw_cursors, draw_all_cursors --
#
#	Draws the placed cursors that fall inside a drawing area: a line
#	across it and the cursor's letter at its top (items tagged cursor
#	and cursorA or cursorB).
#
# Results:
#	None.
#
# Side effects:
#	Canvas items of the area(s).
#----------------------------------------------------------------------

proc draw_cursors {w} {
    global c
    if {![winfo exists $w]} {
	return
    }
    $w delete cursor
    if {![file_loaded]} {
	return
    }
    set width [winfo width $w]
    set height [winfo height $w]
    foreach which {A B} {
	if {$c(cursor$which) eq ""} {
	    continue
	}
	set x [cursor_x $w $c(cursor$which)]
	if {$x eq "" || $x < 0 || $x > $width} {
	    continue
	}
	set color [cursor_color $which]
	set tags [list cursor cursor$which]
	$w create line $x 0 $x $height -fill $color -tags $tags
	# The letter beside the line, on its left near the right edge.
	if {$x + 14 > $width} {
	    $w create text [expr {$x - 3}] 2 -anchor ne -text $which -fill $color \
		-font {{} 8 bold} -tags $tags
	} else {
	    $w create text [expr {$x + 3}] 2 -anchor nw -text $which -fill $color \
		-font {{} 8 bold} -tags $tags
	}
    }
}

proc draw_all_cursors {} {
    global c
    foreach w [concat .master.c $c(displays)] {
	draw_cursors $w
    }
}

#----------------------------------------------------------------------
# set_cursor --
#
#	Places cursor A or B at the sample set nearest to a time, draws it
#	and shows the measurement window.  For scripts and tests as well as
#	for the keys and the mouse.
#
# Results:
#	None; an error for a cursor other than A or B, or (from the engine)
#	for a time outside the file.
#
# Side effects:
#	c(cursorA) or c(cursorB); cursor items; .measure.
#----------------------------------------------------------------------

proc set_cursor {which time} {
    global c
    if {$which ni {A B}} {
	error "bad cursor \"$which\": must be A or B"
    }
    if {![file_loaded] || [calc_running]} {
	return
    }
    set c(cursor$which) [GetCursorValues $time {}]
    draw_all_cursors
    show_measurements
}

#----------------------------------------------------------------------
# clear_cursors --
#
#	Removes both cursors (menu "Window" -> "Clear Cursors").
#
# Results:
#	None.
#
# Side effects:
#	c(cursorA), c(cursorB); cursor items; .measure if open.
#----------------------------------------------------------------------

proc clear_cursors {} {
    global c
    set c(cursorA) ""
    set c(cursorB) ""
    draw_all_cursors
    update_measurements
}

# A new file: the cursors' times and the channels belong to the old one.
proc forget_cursors {} {
    global c
    set c(measurearea) .master.c
    clear_cursors
}

#----------------------------------------------------------------------
# bind_cursor_keys, cursor_key --
#
#	The keys "a" and "b" place cursor A or B at the time under the
#	pointer in the drawing area the pointer is over, whichever window
#	has the focus; typed into an entry they stay letters.
#
# Results:
#	None.
#
# Side effects:
#	Bindings on the tag "all"; set_cursor.
#----------------------------------------------------------------------

proc bind_cursor_keys {} {
    foreach {key which} {a A b B} {
	bind all <Key-$key> [list cursor_key %W $which]
    }
}

proc cursor_key {w which} {
    if {[winfo class $w] in {Entry Text Spinbox TEntry}} {
	return
    }
    set px [winfo pointerx .]
    set py [winfo pointery .]
    set area [winfo containing $px $py]
    if {![file_loaded] || [calc_running] || $area eq "" || ![is_drawing_area $area]} {
	return
    }
    set time [area_time $area [expr {$px - [winfo rootx $area]}]]
    if {$time ne ""} {
	set_cursor $which $time
    }
}

#----------------------------------------------------------------------
# bind_cursor_mouse, cursor_grab, cursor_drag, cursor_drop --
#
#	The middle button on a cursor's line (within five pixels) drags that
#	cursor; the line follows the pointer on every drawing area and the
#	measurements are taken again where it is let go.  Entering a drawing
#	area makes its channels the rows of the measurement window.
#
# Results:
#	None.
#
# Side effects:
#	Bindings of w; c(cursordrag), c(cursorA|B), c(measurearea).
#----------------------------------------------------------------------

proc bind_cursor_mouse {w} {
    bind $w <ButtonPress-2> [list cursor_grab $w %x]
    bind $w <B2-Motion> [list cursor_drag $w %x]
    bind $w <ButtonRelease-2> [list cursor_drop $w %x]
    bind $w <Enter> +[list measure_enter $w]
}

proc cursor_grab {w x} {
    global c
    set c(cursordrag) ""
    if {![file_loaded] || [calc_running]} {
	return
    }
    set nearest 6
    foreach which {A B} {
	if {$c(cursor$which) eq ""} {
	    continue
	}
	set cx [cursor_x $w $c(cursor$which)]
	if {$cx ne "" && abs($cx - $x) < $nearest} {
	    set nearest [expr {abs($cx - $x)}]
	    set c(cursordrag) $which
	}
    }
}

proc cursor_drag {w x} {
    global c
    if {![info exists c(cursordrag)] || $c(cursordrag) eq "" || [calc_running]} {
	return
    }
    set time [area_time $w $x]
    if {$time ne ""} {
	set c(cursor$c(cursordrag)) $time
	draw_all_cursors
    }
}

proc cursor_drop {w x} {
    global c
    if {![info exists c(cursordrag)] || $c(cursordrag) eq ""} {
	return
    }
    set which $c(cursordrag)
    set c(cursordrag) ""
    set time [area_time $w $x]
    if {$time ne ""} {
	set_cursor $which $time
    }
}

proc measure_enter {w} {
    global c
    if {$c(measurearea) eq $w} {
	return
    }
    set c(measurearea) $w
    if {[winfo exists .measure] && ![calc_running]} {
	update_measurements
    }
}

#----------------------------------------------------------------------
# show_measurements --
#
#	Opens the measurement window .measure, titled "Measurements" (menu
#	"Window" -> "Measurements", or placing a cursor), or brings it up to
#	date: the times of A and B, their distance and its inverse, and a
#	row per channel of the drawing area last entered (every channel for
#	the master) with its name, unit, values at A and B, their
#	difference, and the minimum, maximum, mean and RMS of the range
#	between the cursors.  "Copy" puts the table on the clipboard.
#
# Results:
#	None.
#
# Side effects:
#	Creates or updates .measure.
#----------------------------------------------------------------------

proc show_measurements {} {
    if {[winfo exists .measure]} {
	update_measurements
	return
    }
    build_measure_window
    update_measurements
    # In the screen's bottom right corner: away from the displays, where
    # the cursors are placed.
    keep_on_screen .measure [winfo screenwidth .] [winfo screenheight .]
}

proc build_measure_window {} {
    toplevel .measure
    wm title .measure "Measurements"
    frame .measure.times
    set row 0
    foreach {key text} {a "A" b "B" dt "\u0394t" rate "1/\u0394t"} {
	label .measure.times.l$key -text $text -anchor w
	label .measure.times.$key -anchor w
	grid .measure.times.l$key .measure.times.$key -sticky w -padx 4
	incr row
    }
    .measure.times.la configure -foreground black -background [cursor_color A]
    .measure.times.lb configure -foreground black -background [cursor_color B]
    label .measure.note -anchor w -justify left -wraplength 760 -height 2
    frame .measure.t
    ttk::treeview .measure.t.table -columns {name unit a b diff min max mean rms} \
	-show headings -height 8 -yscrollcommand {.measure.t.y set}
    scrollbar .measure.t.y -orient vertical -command {.measure.t.table yview}
    foreach {column heading width} [measure_columns] {
	.measure.t.table heading $column -text $heading
	.measure.t.table column $column -width $width -anchor e -stretch 1
    }
    .measure.t.table column name -anchor w
    .measure.t.table column unit -anchor w
    pack .measure.t.y -side right -fill y
    pack .measure.t.table -side left -fill both -expand 1
    frame .measure.buttons
    button .measure.buttons.copy -text "Copy" -command measure_copy
    button .measure.buttons.close -text "Close" -command {destroy .measure}
    pack .measure.buttons.copy .measure.buttons.close -side left -expand 1 -pady 6
    pack .measure.times -side top -anchor w -padx 6 -pady 6
    pack .measure.note -side top -anchor w -padx 6
    pack .measure.buttons -side bottom -fill x
    pack .measure.t -side top -fill both -expand 1 -padx 6
    bind .measure <Escape> {destroy .measure}
}

# The table's columns: name, heading (also of the copied text), width.
proc measure_columns {} {
    return {name Channel 120 unit Unit 50 a A 90 b B 90 diff "B \u2212 A" 90
	min Min 90 max Max 90 mean Mean 90 rms RMS 90}
}

#----------------------------------------------------------------------
# measure_channels, measure_values --
#
#	The channels the window lists, and their measurements.  Values are
#	kept for the cursors' times, so that entering another display asks
#	the engine only for channels not yet measured there.
#
# Results:
#	measure_channels: channel numbers.  measure_values: per channel the
#	list {a b min max mean rms} of engine texts (empty where not
#	measured), then the number of sample sets measured between the
#	cursors and in all between them.
#
# Side effects:
#	The array measure; engine calls (GetRangeStats may show progress).
#----------------------------------------------------------------------

proc measure_channels {} {
    global c
    set w $c(measurearea)
    if {$w eq ".master.c" || ![winfo exists $w] || ![info exists c(channels,$w)]} {
	set all {}
	for {set i 1} {$i <= $c(numberOfChannels)} {incr i} {
	    lappend all $i
	}
	return $all
    }
    return $c(channels,$w)
}

proc measure_values {channels} {
    global c measure
    set a $c(cursorA)
    set b $c(cursorB)
    if {![info exists measure(key)] || $measure(key) ne "$a|$b"} {
	array unset measure
	set measure(key) "$a|$b"
	set measure(count) ""
	set measure(total) ""
    }
    foreach which {A B} t [list $a $b] {
	set need {}
	foreach ch $channels {
	    if {![info exists measure($which,$ch)]} {
		lappend need $ch
	    }
	}
	if {$t ne "" && [llength $need] > 0} {
	    foreach ch $need v [lrange [GetCursorValues $t $need] 1 end] {
		set measure($which,$ch) $v
	    }
	}
    }
    if {$a ne "" && $b ne ""} {
	if {$measure(total) eq ""} {
	    set measure(total) [GetRangeStats $a $b {}]
	}
	set need {}
	foreach ch $channels {
	    if {![info exists measure(S,$ch)]} {
		lappend need $ch
	    }
	}
	if {[llength $need] > 0} {
	    set stats [GetRangeStats $a $b $need]
	    set count [lindex $stats 0]
	    foreach ch $need s [lrange $stats 1 end] {
		set measure(S,$ch) [lrange $s 0 3]
		set measure(N,$ch) $count
	    }
	}
    }
    set rows {}
    set counts {}
    foreach ch $channels {
	# (The engine's texts are kept as they are: expr would round them to
	# tcl_precision digits.)
	set row {}
	foreach which {A B} {
	    if {[info exists measure($which,$ch)]} {
		lappend row $measure($which,$ch)
	    } else {
		lappend row ""
	    }
	}
	if {[info exists measure(S,$ch)]} {
	    lappend row {*}$measure(S,$ch)
	    lappend counts $measure(N,$ch)
	} else {
	    lappend row {} {} {} {}
	}
	lappend rows $row
    }
    set counts [lsort -unique -integer $counts]
    list $rows [lindex $counts 0] $measure(total)
}

#----------------------------------------------------------------------
# update_measurements --
#
#	Fills the measurement window, if open, for the cursors as they are.
#
# Results:
#	None.
#
# Side effects:
#	The widgets of .measure and c(measurerows), the copied table: a list
#	of rows of exact texts.
#----------------------------------------------------------------------

proc update_measurements {} {
    global c
    if {![winfo exists .measure]} {
	return
    }
    set a $c(cursorA)
    set b $c(cursorB)
    set none "\u2014"
    .measure.times.a configure -text [expr {$a eq "" ? $none : $a}]
    .measure.times.b configure -text [expr {$b eq "" ? $none : $b}]
    set dt $none
    set rate $none
    if {$a ne "" && $b ne ""} {
	set seconds [expr {[time_seconds $b] - [time_seconds $a]}]
	set dt "[format %.7g $seconds] s"
	if {$seconds != 0} {
	    set rate "[format %.7g [expr {1.0 / $seconds}]] Hz"
	}
    }
    .measure.times.dt configure -text $dt
    .measure.times.rate configure -text $rate
    .measure.t.table delete [.measure.t.table children {}]
    set c(measurerows) {}
    if {![file_loaded]} {
	.measure.note configure -text "No file is loaded."
	return
    }
    if {$a eq "" && $b eq ""} {
	.measure.note configure -text "Press \"a\" or \"b\" with the pointer over the master or a\
	    display to place cursor A or B there; drag a cursor's line with the middle\
	    mouse button to move it."
	return
    }
    set channels [measure_channels]
    lassign [measure_values $channels] rows count total
    if {$a eq "" || $b eq ""} {
	.measure.note configure -text "Place the other cursor (\"[expr {$a eq "" ? "a" : "b"}]\")\
	    for the difference and the statistics between the cursors."
    } elseif {$count ne "" && $count < $total} {
	.measure.note configure -text "Statistics of $count of the $total sample sets\
	    between the cursors: the calculation was cancelled."
    } else {
	.measure.note configure -text "Statistics of the $total sample sets between the cursors."
    }
    foreach ch $channels row $rows {
	lassign $row va vb min max mean rms
	set name $c(name,$ch)
	set unit ""
	regexp {^(.*?) \((.*)\)$} $c(name,$ch) -> name unit
	set diff ""
	if {$va ne "" && $vb ne ""} {
	    set diff [exact_difference $vb $va]
	}
	set exact [list $name $unit $va $vb $diff $min $max $mean $rms]
	lappend c(measurerows) $exact
	set shown [lrange $exact 0 1]
	foreach v [lrange $exact 2 end] {
	    lappend shown [measure_text $v]
	}
	.measure.t.table insert {} end -id ch$ch -values $shown
    }
}

# A number as the window shows it: seven significant digits.
proc measure_text {v} {
    if {[string is double -strict $v] && ![catch {format %.7g $v} text]} {
	return $text
    }
    return $v
}

# b - a in the shortest form that reads back as the same double.
proc exact_difference {b a} {
    global tcl_precision
    if {[catch {expr {double($b) - double($a)}} d]} {
	return ""
    }
    # The text is made (by string length) while tcl_precision is 0, the
    # shortest form; it stays with the value afterwards.
    set saved $tcl_precision
    set tcl_precision 0
    string length $d
    set tcl_precision $saved
    return $d
}

#----------------------------------------------------------------------
# measure_copy --
#
#	The "Copy" button: the table as tab-separated text, a header line
#	and a line per channel, with the numbers as the engine gave them.
#
# Results:
#	None.
#
# Side effects:
#	Replaces the clipboard's content.
#----------------------------------------------------------------------

proc measure_copy {} {
    global c
    set lines {}
    set header {}
    foreach {column heading width} [measure_columns] {
	lappend header $heading
    }
    lappend lines [join $header \t]
    foreach row $c(measurerows) {
	lappend lines [join $row \t]
    }
    clipboard clear
    clipboard append "[join $lines \n]\n"
}

# ----------------------------------------------------------------------
# Dialogs
# ----------------------------------------------------------------------

#----------------------------------------------------------------------
# choose_layout --
#
#	The layout chooser .lo: sixteen previews of display arrangements;
#	releasing the button on one builds that layout.
#
# Results:
#	None.
#
# Side effects:
#	Creates .lo with a grab.
#----------------------------------------------------------------------

proc choose_layout {} {
    if {![file_loaded]} {
	return
    }
    array set lo {
	1 {{1}}
	2 {{1} {2}}
	3 {{1} {2} {3}}
	4 {{1} {2} {3} {4}}
	5 {{1} {2} {3} {4} {5}}
	6 {{1} {2} {3} {4} {5} {6}}
	7 {{1} {{2} {3}}}
	8 {{1} {{2} {3} {4}}}
	9 {{1 2} {3 4}}
	10 {{1 2} {3 4} {5 6}}
	11 {{1 2 3} {4 5 6}}
	12 {{1 2 3} {4 5 6} {7 8 9}}
	13 {{1} {2 3}}
	14 {{1} {{2 3} {4 5}}}
	15 {{1 2} {{3 4} {5 6}}}
	16 {{1 2} {{3 4} {5 6} {7 8}}}
    }
    destroy .lo
    toplevel .lo
    wm title .lo "Choose layout for windows"
    focus .lo
    wm geometry .lo "=1024x720+0+0"
    update idletasks
    catch {grab set .lo}
    set width [win_size .lo width]
    set height [win_size .lo height]
    if {$width > 10 && $height > 10} {
	wm geometry .lo "=[expr {$width - 10}]x[expr {$height - 10}]+0+0"
    }
    button .lo.cancel -text "Cancel" -command {destroy .lo}
    pack .lo.cancel -side bottom
    for {set k 0} {$k < 4} {incr k} {
	frame .lo.col$k
	pack .lo.col$k -side left -fill both -expand 1
	for {set j 1} {$j <= 4} {incr j} {
	    set number [expr {4 * $k + $j}]
	    set preview .lo.col$k.p$number
	    frame $preview -relief raised -borderwidth 2
	    pack $preview -side top -fill both -expand 1 -padx 10 -pady 10 \
		-ipadx 10 -ipady 10
	    pack propagate $preview 0
	    subwindow $preview $lo($number) left $number
	    foreach f [preview_frames $preview] {
		bindtags $f [list layout$number]
	    }
	    bind layout$number <ButtonPress-1> [list $preview configure -relief sunken]
	    bind layout$number <ButtonRelease-1> [list new_layout $lo($number)]
	}
    }
}

proc preview_frames {w} {
    set frames [list $w]
    foreach child [winfo children $w] {
	lappend frames {*}[preview_frames $child]
    }
    return $frames
}

#----------------------------------------------------------------------
# subwindow --
#
#	Builds the preview of a shape inside window, the same way
#	new_layout_rec builds displays: a one-element shape is a raised
#	box, a longer one a frame of alternately stacked and side-by-side
#	boxes.
#
# Results:
#	None.
#
# Side effects:
#	Creates frames below window.
#----------------------------------------------------------------------

proc subwindow {window shape side number} {
    set n 0
    while {[winfo exists $window.s$n]} {
	incr n
    }
    set frame $window.s$n
    if {[llength $shape] == 1} {
	frame $frame -borderwidth 3 -relief raised
	pack $frame -side $side -fill both -expand 1 -padx 5 -pady 5
	return
    }
    frame $frame
    pack $frame -side $side -fill both -expand 1
    set inner [expr {$side eq "top" ? "left" : "top"}]
    foreach element $shape {
	subwindow $frame $element $inner $number
    }
}

#----------------------------------------------------------------------
# choose_channels --
#
#	The channel chooser .cc for a drawing area, at the screen position
#	(x, y): a check button per channel with its colour button, in
#	columns of sixteen, "Select All" and "Select None", "Cancel" and
#	"Ok".  Ticking draws the channel at once; "Ok" keeps the choice,
#	"Cancel" redraws as before.  The columns lie in a scrolled area
#	that keeps the chooser on the screen (chooser_layout).
#
# Results:
#	None.
#
# Side effects:
#	The arrays in and the global fullflag; creates .cc.
#----------------------------------------------------------------------

proc choose_channels {window x y} {
    global c in fullflag
    if {![file_loaded]} {
	return
    }
    set fullflag [expr {$window eq ".master.c" ? 1 : 0}]
    destroy .cc
    toplevel .cc
    wm geometry .cc +$x+$y
    focus .cc
    wm title .cc "Choose Channels"
    update idletasks

    set n $c(numberOfChannels)
    frame .cc.ok
    pack .cc.ok -side bottom -fill x
    button .cc.ok.cancel -text "Cancel" -command channels_cancel
    button .cc.ok.ok -text "Ok" -command channels_ok
    pack .cc.ok.cancel .cc.ok.ok -side left -expand 1 -pady 10

    frame .cc.select
    pack .cc.select -side bottom -fill x
    button .cc.select.all -text "Select All" -command [list select_channels $window 1]
    button .cc.select.none -text "Select None" -command [list select_channels $window 0]
    if {$n < 16} {
	pack .cc.select.all .cc.select.none -side top -expand 1
    } else {
	pack .cc.select.all .cc.select.none -side left -expand 1
    }

    canvas .cc.area -borderwidth 0 -highlightthickness 0 \
	-xscrollcommand {.cc.xscroll set} -yscrollcommand {.cc.yscroll set}
    scrollbar .cc.xscroll -orient horizontal -command {.cc.area xview}
    scrollbar .cc.yscroll -orient vertical -command {.cc.area yview}

    # Sixteen rows per column; files of more than 256 channels get more
    # columns rather than losing channels.
    set columns [expr {max(16, ($n + 15) / 16)}]
    for {set k 0} {$k < $columns} {incr k} {
	frame .cc.area.col$k
    }

    array unset in
    set in(window) $window
    for {set i 1} {$i <= $n} {incr i} {
	set in($i) 0
    }
    foreach ch $c(channels,$window) {
	set in($ch) 1
    }
    for {set i 1} {$i <= $n} {incr i} {
	set row [channel_row $i]
	frame $row
	pack $row -side top -fill x
	checkbutton $row.check -text $c(name,$i) -variable in($i) -anchor w \
	    -command [list do_a_redraw $window $i $fullflag]
	button $row.color -background $c(color,$i) -activebackground $c(color,$i) \
	    -width 1 -command [list choose_color $window $x $y $i]
	pack $row.check -side left
	pack $row.color -side right
    }
    chooser_layout $columns
    foreach {event step} {<Button-4> -1 <Button-5> 1 <Shift-Button-4> -1 <Shift-Button-5> 1} {
	bind .cc $event [list chooser_scroll $step]
    }
    bind .cc <MouseWheel> {chooser_scroll [expr {%D > 0 ? -1 : 1}]}
    bind .cc <Shift-MouseWheel> {chooser_scroll [expr {%D > 0 ? -1 : 1}]}
    keep_on_screen .cc $x $y
}

#----------------------------------------------------------------------
# chooser_layout --
#
#	Places the chooser's columns side by side in its area.  While they
#	fit on the screen the area is as large as they are and the chooser
#	looks as if they were packed directly; beyond, the area is as large
#	as the screen allows and scrolls (a scroll bar below it, one at its
#	side if sixteen rows are taller than the screen), while the "Select"
#	and "Ok" rows stay below it in view.
#
# Results:
#	None.
#
# Side effects:
#	Window items and size of .cc.area; packs the area and the scroll
#	bars that are needed.
#----------------------------------------------------------------------

proc chooser_layout {columns} {
    update idletasks
    set x 0
    set height 0
    for {set k 0} {$k < $columns} {incr k} {
	set column .cc.area.col$k
	.cc.area create window $x 0 -window $column -anchor nw
	incr x [winfo reqwidth $column]
	set height [expr {max($height, [winfo reqheight $column])}]
    }
    .cc.area configure -scrollregion [list 0 0 $x $height]
    # Room for the window's frame on the screen, and below the area for
    # the two button rows and a scroll bar.
    set margin 40
    set bar [winfo reqheight .cc.xscroll]
    set below [expr {[winfo reqheight .cc.ok] + [winfo reqheight .cc.select] + $bar}]
    set roomx [expr {max(100, [winfo screenwidth .cc] - $margin - [winfo reqwidth .cc.yscroll])}]
    set roomy [expr {max(100, [winfo screenheight .cc] - $margin - $below)}]
    set width [expr {min($x, $roomx)}]
    set shown [expr {min($height, $roomy)}]
    .cc.area configure -width $width -height $shown
    # The bars first, so that a window made smaller than asked for
    # shrinks the area rather than them or the buttons.
    if {$x > $width} {
	.cc.area configure -xscrollincrement [expr {max(1, $width / 10)}]
	pack .cc.xscroll -side bottom -fill x
    }
    if {$height > $shown} {
	pack .cc.yscroll -side right -fill y
    }
    pack .cc.area -side top -fill both -expand 1
}

#----------------------------------------------------------------------
# chooser_scroll --
#
#	The mouse wheel over the chooser: moves its columns sideways when
#	they do not all fit, else up or down.
#
# Results:
#	None.
#
# Side effects:
#	The view of .cc.area.
#----------------------------------------------------------------------

proc chooser_scroll {step} {
    if {![winfo exists .cc.area]} {
	return
    }
    foreach view {xview yview} {
	lassign [.cc.area $view] first last
	if {$first > 0 || $last < 1} {
	    .cc.area $view scroll $step units
	    return
	}
    }
}

proc channel_row {channel} {
    return .cc.area.col[expr {($channel - 1) / 16}].r$channel
}

proc channel_button {channel} {
    return [channel_row $channel].color
}

proc select_channels {window state} {
    global c in fullflag
    for {set i 1} {$i <= $c(numberOfChannels)} {incr i} {
	set in($i) $state
    }
    # An image is drawn once for all channels, not once per channel.
    if {[winfo exists $window] && [ticked_as_image $window]} {
	redraw_ticked $window $fullflag
	return
    }
    for {set i 1} {$i <= $c(numberOfChannels)} {incr i} {
	do_a_redraw $window $i $fullflag
    }
}

#----------------------------------------------------------------------
# ticked_as_image, redraw_ticked --
#
#	While the chooser is open, an area that shows its traces as an
#	image, or will once the ticked channels exceed c(imagelimit), is
#	redrawn whole for a change of one channel: every ticked channel in
#	ascending order, as an image or as lines by their number.
#
# Results:
#	ticked_as_image: 1 when that is so.
#
# Side effects:
#	redraw_ticked: the traces on window.
#----------------------------------------------------------------------

proc ticked_as_image {window} {
    global c
    expr {[llength [$window find withtag traces]] > 0
	  || [llength [ticked_channels]] > $c(imagelimit)}
}

proc ticked_channels {} {
    global c in
    set ticked {}
    for {set i 1} {$i <= $c(numberOfChannels)} {incr i} {
	if {[info exists in($i)] && $in($i)} {
	    lappend ticked $i
	}
    }
    return $ticked
}

proc redraw_ticked {window fullflag} {
    global c
    $window delete trace
    if {[IsDataPresent] != 1} {
	return
    }
    if {$fullflag == 1} {
	set w .master.c
	draw_traces $w 1 [ticked_channels] $c(lo,$w) $c(hi,$w)
    } else {
	draw_traces $window 0 [ticked_channels] $c(bottom,$window) $c(top,$window)
    }
    $window raise frame
}

proc channels_cancel {} {
    calcEuForAllDisplays
    redraw_all_displays
    redraw_master
    destroy .cc
}

proc channels_ok {} {
    global c in
    set window $in(window)
    set chosen {}
    for {set i 1} {$i <= $c(numberOfChannels)} {incr i} {
	if {$in($i)} {
	    lappend chosen $i
	}
    }
    set c(channels,$window) $chosen
    calcEuForDisplay $window
    redraw_all_displays
    redraw_master
    destroy .cc
}

#----------------------------------------------------------------------
# do_a_redraw, redraw_channel --
#
#	Draws a ticked channel in the window the chooser works on, or
#	removes an unticked one.
#
# Results:
#	None.
#
# Side effects:
#	Items tagged chN on window.
#----------------------------------------------------------------------

proc do_a_redraw {window channel fullflag} {
    redraw_channel $window $channel $fullflag
}

proc redraw_channel {window channel fullflag} {
    global c in
    if {![winfo exists $window]} {
	return
    }
    if {[ticked_as_image $window]} {
	redraw_ticked $window $fullflag
	return
    }
    if {[info exists in($channel)] && $in($channel)} {
	if {[IsDataPresent] != 1} {
	    return
	}
	if {$fullflag == 1} {
	    set w .master.c
	    set coords [GetChannelData 1 $channel [winfo width $w] [winfo height $w] \
			    $c(lo,$w) $c(hi,$w)]
	} else {
	    set coords [GetChannelData 0 $channel [winfo width $window] \
			    [winfo height $window] $c(bottom,$window) $c(top,$window)]
	}
	draw_trace $window $channel $coords
	$window raise frame
    } else {
	$window delete ch$channel
    }
}

#----------------------------------------------------------------------
# choose_color --
#
#	The colour dialog for one channel; a chosen colour recolours the
#	channel's trace in window and its button in the chooser.
#
# Results:
#	None.
#
# Side effects:
#	c(color,channel); items and the button's background.
#----------------------------------------------------------------------

proc choose_color {window x y channel} {
    global c
    catch {grab release .cc}
    catch {grab set .cc}
    set color [tk_chooseColor -title "Choose Color for $c(name,$channel)" \
		   -parent .cc -initialcolor $c(color,$channel)]
    if {$color eq ""} {
	return
    }
    set c(color,$channel) $color
    if {[winfo exists $window]} {
	if {[llength [$window find withtag traces]] > 0} {
	    redraw_ticked $window [expr {$window eq ".master.c"}]
	} else {
	    $window itemconfigure ch$channel -fill $color
	}
    }
    set button [channel_button $channel]
    if {[winfo exists $button]} {
	$button configure -background $color -activebackground $color
    }
}

#----------------------------------------------------------------------
# progressbar --
#
#	Progress report of a long engine computation (the engine calls it
#	by name): status from 0 to 1 shows the share done and message, a
#	negative status closes the window.  Pending events are processed,
#	so that "Cancel" can stop the computation.
#
# Results:
#	None.
#
# Side effects:
#	Creates, updates or destroys .progressbar; processes events.
#----------------------------------------------------------------------

proc progressbar {status message} {
    global c
    if {$status < 0} {
	destroy .progressbar
	if {[info exists c(refreshpending)] && $c(refreshpending)} {
	    set c(refreshpending) 0
	    after idle refresh
	}
	return
    }
    if {![winfo exists .progressbar]} {
	toplevel .progressbar
	wm title .progressbar "Processing..."
	label .progressbar.l -text "Processed "
	frame .progressbar.f -width 206 -height 26 -relief groove \
	    -background white -borderwidth 3
	pack propagate .progressbar.f 0
	frame .progressbar.f.bar -width 0 -height 20 -background blue
	pack .progressbar.f.bar -side left
	label .progressbar.m
	button .progressbar.cancel -text "Cancel" -command cancel_calc
	foreach w {.progressbar.l .progressbar.f .progressbar.m .progressbar.cancel} {
	    pack $w -side top -padx 10 -pady 10
	}
	# Over the middle of the main window, where the user looks.
	update idletasks
	set x [expr {[winfo rootx .] + ([winfo width .] - [winfo reqwidth .progressbar]) / 2}]
	set y [expr {[winfo rooty .] + ([winfo height .] - [winfo reqheight .progressbar]) / 2}]
	keep_on_screen .progressbar $x $y
	focus .progressbar
    }
    if {[grab current .progressbar] ne ".progressbar"} {
	catch {grab set .progressbar}
    }
    .progressbar.l configure -text "Processed [expr {round($status * 100)}]%"
    .progressbar.f.bar configure -width [expr {round(200.0 * $status)}]
    .progressbar.m configure -text $message
    update
}

#----------------------------------------------------------------------
# tables_missing --
#
#	Called by the engine (by name), once in the program's life, when a
#	recording with thermocouple channels is loaded and "tctables.txt"
#	was found neither in the working folder nor in the program's
#	folder: those channels are then drawn as 0 degrees C plus their
#	adder.  The message names both folders; it is shown once the load
#	has finished (no progress window, no grab of the open), so that it
#	neither holds up the computation nor hides a half-built window.
#
# Results:
#	None.
#
# Side effects:
#	Schedules a message box.
#----------------------------------------------------------------------

proc tables_missing {message} {
    after idle [list tables_missing_show $message]
}

proc tables_missing_show {message} {
    if {[calc_running] || [grab current] eq ".ch_list"} {
	after 100 [list tables_missing_show $message]
	return
    }
    tk_messageBox -icon warning -type ok -title "Trendel Message" -message $message
}

#----------------------------------------------------------------------
# cancel_calc --
#
#	The progress window's "Cancel": asks the engine to stop the running
#	computation, which it does within one block, and notes that the
#	user stopped it.
#
# Results:
#	None.
#
# Side effects:
#	c(cancelled); the engine's run flag.
#----------------------------------------------------------------------

proc cancel_calc {} {
    global c
    set c(cancelled) 1
    StopCalc
}

#----------------------------------------------------------------------
# export_dialog --
#
#	The "Export" dialog (File menu): shows the display range with the
#	numbers of its first and last sample sets and offers the three
#	forms of ExportTo: text in engineering units (mode 1), a binary
#	recording (mode 0) and text in counts (mode 2).  Does nothing
#	without a loaded file.
#
# Results:
#	None.
#
# Side effects:
#	Creates .export.
#----------------------------------------------------------------------

proc export_dialog {} {
    global export
    if {![file_loaded] || [calc_running]} {
	return
    }
    destroy .export
    toplevel .export
    wm title .export "Export"
    wm transient .export .
    wm resizable .export 0 0
    if {![info exists export(mode)]} {
	set export(mode) 1
    }

    set lines [GetDisplayLines]
    lassign [GetPercentTime 0 0] start
    lassign [GetPercentTime 0 1] end
    labelframe .export.range -text "Display range" -padx 8 -pady 4
    foreach {row name time line} [list 0 Start $start [lindex $lines 0] 1 End $end [lindex $lines 1]] {
	label .export.range.l$row -text "$name:"
	label .export.range.t$row -text $time
	label .export.range.n$row -text [expr {$line eq "" ? "" : "sample set $line"}]
	grid .export.range.l$row .export.range.t$row .export.range.n$row -sticky w -padx 4
    }

    labelframe .export.form -text "Export as" -padx 8 -pady 4
    foreach {mode text} {
	1 "Text, engineering units"
	0 "Binary recording"
	2 "Text, counts"
    } {
	radiobutton .export.form.mode$mode -text $text -variable export(mode) -value $mode
	pack .export.form.mode$mode -side top -anchor w
    }

    label .export.result -justify left -anchor w -wraplength 420
    frame .export.buttons
    button .export.buttons.export -text "Export" -width 8 -default active -command export_run
    button .export.buttons.cancel -text "Cancel" -width 8 -command {destroy .export}
    pack .export.buttons.export .export.buttons.cancel -side left -expand 1 -padx 10
    if {$lines eq ""} {
	.export.result configure -text "The display range lies outside the recording:\
		there is nothing to export."
	.export.buttons.export configure -state disabled
    }

    pack .export.range .export.form -side top -fill x -padx 10 -pady {10 0}
    pack .export.result -side top -fill x -padx 10 -pady 10
    pack .export.buttons -side top -fill x -pady {0 10}
    bind .export <Return> {.export.buttons.export invoke}
    bind .export <Escape> {destroy .export}

    update idletasks
    set x [expr {[winfo rootx .] + ([winfo width .] - [winfo reqwidth .export]) / 2}]
    set y [expr {[winfo rooty .] + ([winfo height .] - [winfo reqheight .export]) / 2}]
    keep_on_screen .export $x $y
    focus .export.buttons.export
}

#----------------------------------------------------------------------
# export_run --
#
#	The dialog's "Export" button: runs ExportTo on the loaded file in
#	the chosen mode and waits for it, then says which file was written
#	and how big it is, or that none was.  The exporter replaces its
#	output only once it is complete, so a written file is one that did
#	not exist before or is no longer the same file.
#
# Results:
#	None.
#
# Side effects:
#	Runs the exporter; the dialog's text and buttons.
#----------------------------------------------------------------------

proc export_run {} {
    global c export
    if {![winfo exists .export] || ![file_loaded]} {
	return
    }
    set lines [GetDisplayLines]
    if {$lines eq ""} {
	return
    }
    lassign $lines first last
    set mode $export(mode)
    set out [export_output_path $c(filename) $first $last [expr {$mode == 0}]]
    set before [export_file_id $out]

    .export.result configure -text "Exporting sample sets $first to $last ..."
    .export.buttons.export configure -state disabled
    . configure -cursor watch
    .export configure -cursor watch
    update idletasks
    set failed [catch {ExportTo $c(filename) $mode} message options]
    . configure -cursor {}
    if {![winfo exists .export]} {
	return
    }
    .export configure -cursor {}
    .export.buttons.export configure -state normal
    .export.buttons.cancel configure -text "Close"
    if {$failed} {
	return -options $options $message
    }

    set after [export_file_id $out]
    if {$after ne "" && $after ne $before} {
	.export.result configure -text "Exported sample sets $first to $last to\
		[file normalize $out] ([export_size_text [file size $out]])."
    } else {
	.export.result configure -text "No file was written: the exporter\
		TarvikExport.exe could not be started or could not export\
		this range (its message is on the viewer's standard error)."
    }
}

#----------------------------------------------------------------------
# export_output_path --
#
#	The file the exporter writes for sample sets first to last of a
#	recording: beside it, its name up to the last "." followed by
#	_first-last.txt (text) or _first-last.bin (binary).
#
# Results:
#	The path.
#
# Side effects:
#	None.
#----------------------------------------------------------------------

proc export_output_path {path first last binary} {
    set slash [string last / $path]
    set dot [string last . $path]
    set stem [expr {$dot > $slash ? [string range $path 0 [expr {$dot - 1}]] : $path}]
    return "${stem}_$first-$last.[expr {$binary ? "bin" : "txt"}]"
}

# export_file_id path --
#	What tells one file of that name from another: device, inode, time
#	and size; empty when there is none.
proc export_file_id {path} {
    if {[catch {file stat $path info}]} {
	return ""
    }
    list $info(dev) $info(ino) $info(mtime) $info(size)
}

# export_size_text bytes --
#	A file size for people: bytes, and KiB, MiB or GiB above 1024.
proc export_size_text {bytes} {
    set text "$bytes bytes"
    foreach {unit size} {GiB 1073741824 MiB 1048576 KiB 1024} {
	if {$bytes >= $size} {
	    return "[format %.1f [expr {double($bytes) / $size}]] $unit, $text"
	}
    }
    return $text
}

# program_folder --
#	The folder that holds the running program's file.  The host names
#	its interpreter "trendelapp", which is no file, so the system is
#	asked first.
proc program_folder {} {
    if {![catch {file readlink /proc/self/exe} exe]} {
	return [file dirname $exe]
    }
    file dirname [file normalize [info nameofexecutable]]
}

#----------------------------------------------------------------------
# help --
#
#	Opens the help page with the desktop's handler for it (xdg-open) and
#	waits for the handler to return.  The page is
#	"../trendelapp/program_files/docs/help/index.htm" from the working
#	folder; when that does not exist, the same place seen from the
#	folder that holds the program (a viewer started elsewhere).
#
# Results:
#	None; an error when the handler cannot be started.  When it fails,
#	a message box names the page and says why.
#
# Side effects:
#	Runs xdg-open.
#----------------------------------------------------------------------

proc help {} {
    set page ../trendelapp/program_files/docs/help/index.htm
    if {![file exists $page]} {
	set beside [file normalize [file join [program_folder] $page]]
	if {[file exists $beside]} {
	    set page $beside
	}
    }
    if {[catch {exec -ignorestderr xdg-open $page} message options]} {
	set code [dict get $options -errorcode]
	if {[lindex $code 0] ne "CHILDSTATUS"} {
	    return -options $options $message
	}
	set status [lindex $code 2]
	switch -- $status {
	    2 { set why "The file does not exist" }
	    3 { set why "No program to show it was found" }
	    4 { set why "The program that shows it failed" }
	    default { set why "The page opener failed" }
	}
	tk_messageBox -icon error -type ok -title "Trendel Help" \
	    -message "The help page could not be opened." \
	    -detail "[file normalize $page]\n\n$why (xdg-open ended with status $status)."
    }
}

#----------------------------------------------------------------------
# about --
#
#	The About box: the program's name, version and purpose.
#
# Results:
#	None.
#
# Side effects:
#	Creates .about.
#----------------------------------------------------------------------

proc about {} {
    global trendel_version
    destroy .about
    toplevel .about
    wm title .about "About Trendel"
    wm transient .about .
    wm resizable .about 0 0
    label .about.name -text "Trendel" -font {{} 16 bold}
    label .about.version -text "Version $trendel_version"
    label .about.what -justify center -wraplength 320 -text \
	"Viewer for Orvela recordings: every channel over the whole file,\
	with zoomable time and value ranges, in engineering units."
    button .about.ok -text "OK" -width 8 -command {destroy .about}
    pack .about.name -side top -padx 20 -pady {15 5}
    pack .about.version -side top -padx 20
    pack .about.what -side top -padx 20 -pady 10
    pack .about.ok -side top -pady {0 15}
    bind .about <Return> {destroy .about}
    bind .about <Escape> {destroy .about}
    update idletasks
    set x [expr {[winfo rootx .] + ([winfo width .] - [winfo reqwidth .about]) / 2}]
    set y [expr {[winfo rooty .] + ([winfo height .] - [winfo reqheight .about]) / 2}]
    wm geometry .about +[expr {max(0, $x)}]+[expr {max(0, $y)}]
    focus .about.ok
}

# ----------------------------------------------------------------------
# Loading the script
# ----------------------------------------------------------------------

set useCmdLine 0
set c(cmdLineFile) ""
set_colors
if {[info exists argc] && $argc > 0} {
    set useCmdLine 1
    set c(cmdLineFile) [concat {*}$argv]
}
install_dummy
init
