# The same loop as arith.hxs, for comparison.
set total 0
for {set i 1} {$i <= 1000000} {incr i} {
    set total [expr {$total + $i * 2 - 1}]
}
puts $total
