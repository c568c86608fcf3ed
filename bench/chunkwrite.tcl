# The same work as chunkwrite.hxs: lines kept as a list, each line split into its items.
proc main {} {
    set t ""
    for {set i 1} {$i <= 20000} {incr i} {
        append t "$i,b,c\n"
    }
    set lines [split $t "\n"]
    set n 0
    for {set i 0} {$i < 20000} {incr i} {
        set items [split [lindex $lines $i] ","]
        incr n [lindex $items 0]
        if {($i + 1) % 7 == 0} {
            lset items 1 x
            lset lines $i [join $items ","]
        }
    }
    for {set i 0} {$i < 20000} {incr i} {
        set items [split [lindex $lines $i] ","]
        lset items 2 y
        lset lines $i [join $items ","]
    }
    set t [join $lines "\n"]
    set l7 [split [lindex $lines 6] ","]
    set l20000 [split [lindex $lines 19999] ","]
    puts "$n [lindex $l7 1] [lindex $l20000 2]"
}
main
