#pragma once
// The statements of one bill's save as SaveBill runs them, prepared once through SQLite's C API
// for the baselines of the save benches; each bench binds its own bill.
#include "SqliteBare.h"

namespace bench {

struct BareBillStatements
{
    explicit BareBillStatements(sqlite3* connection) : db(connection) {}

    // One bill line; a null `sfrq` for an unpaid bill.
    void Line(const char* djh, const char* yhbh, const char* yhmc, const char* name, double amount, const char* dyf,
              const char* sfrq, const char* ssqy, const char* remark)
    {
        const char* texts[] = {djh, yhbh, yhmc, name, name};
        for (int k = 0; k < 5; ++k)
            line.Text(k + 1, texts[k]);
        line.Real(6, amount);
        line.Int(7, 2026);
        line.Int(8, 12);
        line.Text(9, "2026-12-12");
        line.Text(10, dyf);
        if (sfrq)
            line.Text(11, sfrq);
        else
            line.Null(11);
        line.Text(12, ssqy);
        line.Text(13, remark);
        line.Text(14, "1990-01-01");
        line.Run();
    }

    // A fee-item name (`item`) or a remark recorded once in its list.
    void ListWord(bool item, const char* word)
    {
        Statement& remove = item ? deleteItem : deleteRemark;
        Statement& insert = item ? insertItem : insertRemark;
        remove.Text(1, word);
        remove.Run();
        insert.Text(1, word);
        insert.Run();
    }

    // Whether the household is registered.
    bool Known(const char* yhbh)
    {
        count.Text(1, yhbh);
        const bool known = count.Step() && sqlite3_column_int64(count.get(), 0) != 0;
        count.Reset();
        return known;
    }

    sqlite3* db;
    Statement lookup{db, "select *  from x_dfdjb where djh= ? "};
    Statement bill{db, "insert into x_dfdjb( djh,yhbh,yhmc,pyzjh,qm1,zm1,qm2,zm2,cjdl1,cjdl2,ss1,ss2,hj1,hj2,dj1,dj2,"
                       "je1,je2,zje,skr,drq,nf,yf,dyf,scjy,ssje,bcjy,cbr,zsl,ysje,kxnr1,kxlb1,kxje1,kxnr2,kxlb2,kxje2,"
                       "kxnr3,kxlb3,kxje3,bzsm,sfrq,mj,dj,wysl,wyje,wybzsm,ssqy,sbzsm,dbzsm,qm3,zm3,cjdl3,ss3,hj3,dj3,"
                       "je3,dbzsm3,drrq) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                       "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"};
    Statement line{db, "insert into x_djmxb(djh,yhbh,yhmc,kxnr,kxlb,je,nf,yf,drq,dyf,sfrq,ssqy,bzsm,drrq) "
                       "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"};
    Statement deleteItem{db, "delete from x_kxnrb where kxnr= ? "};
    Statement insertItem{db, "insert into x_kxnrb(kxnr) values(?)"};
    Statement deleteRemark{db, "delete from x_kxlbb where kxlb= ? "};
    Statement insertRemark{db, "insert into x_kxlbb(kxlb) values(?)"};
    Statement count{db, "select count(*) as expr1001 from x_yhmcb where yhbh= ? "};
    Statement household{db, " insert into x_yhmcb(yhmc,pyzjh,yhbh,xh,sdj,ddj,mj,dj,sfmj,ssqy) values(?,?,?,?,?,?,?,?,?,?)"};
};

} // namespace bench
