# The same work as tokens.hxs: the text split into its tokens once, then indexed.
proc main {} {
    set t ""
    for {set i 1} {$i <= 2000} {incr i} {
        append t "a$i + $i * ( b - $i ) "
    }
    set n 0
    set tokens [regexp -all -inline {[A-Za-z_][A-Za-z0-9_]*|[0-9]+|[-+*/()]} $t]
    for {set i 0} {$i < 18000} {incr i} {
        incr n [string length [lindex $tokens $i]]
    }
    puts $n
}
main
