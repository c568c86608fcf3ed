# The same work as wordbackbig.hxs: the text split into words once, then indexed backwards.
proc main {} {
    set w ""
    for {set i 1} {$i <= 200000} {incr i} {
        append w "word$i "
    }
    set n 0
    set words [regexp -all -inline {\S+} $w]
    for {set i 199999} {$i >= 0} {incr i -1} {
        incr n [string length [lindex $words $i]]
    }
    puts $n
}
main
