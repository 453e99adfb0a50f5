#pragma once

// The ranking graphs and the top and bottom item graphs: customers, sales
// reps, vendors or items ranked by sales, gross profit, receiving, quantity
// sold or stock, the first N kept (N from the graph's RANKING criterion).

namespace norvik {

// Registers TGraphGPARAC, TGraphGPARAg, TGraphSARC, TGraphSARAg, TGraphPARV
// and TGraphGPARp.
void upRegisterRankingGraphs();

}  // namespace norvik
