# The same loop as arith.hxs, inside a proc as Tcl code normally runs.
proc main {} {
    set s 0
    for {set i 1} {$i <= 3000000} {incr i} {
        set s [expr {($s + $i * $i) % 1000003}]
    }
    puts $s
}
main
