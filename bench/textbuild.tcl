# The same work as textbuild.hxs: append, string first and regsub.
proc main {} {
    set s ""
    for {set i 1} {$i <= 500000} {incr i} {
        append s "entry $i\n"
    }
    set n 0
    set skip 0
    for {set k 0} {$k < 2000} {incr k} {
        set at [string first "entry 1" $s $skip]
        if {$at < 0} break
        incr n
        set skip [expr {$at + 7}]
    }
    regsub -all {entry} $s e r
    puts "$n [string length $s] [string length $r]"
}
main
