# The same work as chunkread.hxs: each text split once into a list, then indexed.
proc main {} {
    set t ""
    set u ""
    set w ""
    for {set i 1} {$i <= 100000} {incr i} {
        append t "line $i,[expr {$i * 2}]\n"
        append u "item$i,"
        append w "word$i "
    }
    set n 0
    set lines [split $t "\n"]
    for {set i 0} {$i < 100000} {incr i} {
        incr n [string length [lindex $lines $i]]
    }
    set items [split $u ","]
    for {set i 0} {$i < 100000} {incr i} {
        incr n [string length [lindex $items $i]]
    }
    set words [regexp -all -inline {\S+} $w]
    for {set i 0} {$i < 100000} {incr i} {
        incr n [string length [lindex $words $i]]
    }
    puts $n
}
main
