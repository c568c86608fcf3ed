# The same work as linewrite.hxs: the lines split into a list, changed, joined again.
proc main {} {
    set t ""
    for {set i 1} {$i <= 200000} {incr i} {
        append t "line $i\n"
    }
    set lines [split $t "\n"]
    for {set i 0} {$i < 200000} {incr i} {
        lset lines $i "[lindex $lines $i]x"
    }
    set t [join $lines "\n"]
    puts "[string length $t] [lindex $lines 199999]"
}
main
